#pragma once

#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class PopoverWindow;

// Keeps the popover next to its tray icon while the tray still lays itself out: a panel may move
// a new icon after the popover has opened under it (other icons come in beside it), or place it
// only after the popover stopped waiting for it. It follows until the popover closes or the user
// has touched it (PopoverWindow::isTouched()).
class PopoverFollower : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 intervalMs = 100;

    // The icon's place now, when it is the tray's own (StatusItem::panelPlace()).
    using IconPlace = std::function<std::optional<QRect>()>;
    // Where the popover goes for an icon at that place.
    using PopoverPosition = std::function<QPoint(const QRect &)>;

    PopoverFollower(IconPlace iconPlace, PopoverPosition position, QObject *parent = nullptr);

    // Follows the shown `popover` from now on; `shownFor` is the icon place it was put next to,
    // none when it was put elsewhere.
    void follow(PopoverWindow *popover, std::optional<QRect> shownFor);
    void stop();
    bool isFollowing() const { return m_timer.isActive(); }

private:
    void look();

    IconPlace m_iconPlace;
    PopoverPosition m_position;
    QPointer<PopoverWindow> m_popover;
    std::optional<QRect> m_shownFor;
    SchedulerTimer m_timer;
};
