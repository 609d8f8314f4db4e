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
// only after the popover stopped waiting for it. It follows until the popover closes, the user
// has touched it (PopoverWindow::isTouched()), or the icon has settled (see the bounds below).
class PopoverFollower : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 intervalMs = 100;
    // Each look is a synchronous request to the X server, so following ends once the icon has
    // stayed in one place on a panel this long (a tray lays a new icon out within a second or
    // two, a session's panel as its other icons come in within a few more) ...
    static constexpr qint64 settledAfterMs = 10'000;
    // ... or, whatever the tray does, this long after the popover opened: two minutes of
    // questions at most.
    static constexpr qint64 followAtMostMs = 120'000;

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
    qint64 m_followedMs = 0;
    qint64 m_stillMs = 0;
};
