#pragma once

#include "Scheduler.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <optional>

class QMenu;
class QSystemTrayIcon;

// The tray icon: the monochrome "statusBarIcon", a left click (or a double click) reported as
// leftClicked, a right click as rightClicked; the tray shows the status menu itself on a right
// click. Its ink follows the panel: a mask for hosts that tint masks themselves, and otherwise
// light or dark by the panel's colour, read behind the icon once the tray has placed it (see
// TrayIconInk).
class StatusItem : public QObject
{
    Q_OBJECT
public:
    explicit StatusItem(QMenu *menu, QObject *parent = nullptr);
    ~StatusItem() override;

    // The icon's place on screen; invalid while no tray shows it, and always with a
    // StatusNotifierItem host, which does not tell.
    QRect geometry() const;
    // Whether a tray host exists to show the icon.
    static bool isTrayAvailable();
    // Whether the tray speaks the StatusNotifierItem protocol (D-Bus): no icon geometry, and menus
    // carry only plain rows.
    static bool isStatusNotifierHost();

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // The icon's ink now.
    QColor ink() const { return m_ink; }
    // Reads the panel behind the icon and takes the ink that shows on it; false while the tray
    // has not placed the icon or its place cannot be read.
    bool followPanel();

    // How often, and how many times, the panel is looked for after the icon is shown.
    static constexpr qint64 panelProbeIntervalMs = 500;
    static constexpr int panelProbeTries = 120; // a minute: panels started at login can be slow

signals:
    void leftClicked();
    void rightClicked();
    void inkChanged();

private:
    void setInk(const QColor &ink);
    // Where the tray has put an XEmbed icon of `size`, once it has.
    static std::optional<QRect> embeddedPlace(const QSize &size);
    std::optional<QRect> placedIcon() const;

    QSystemTrayIcon *m_tray;
    QColor m_ink;
    SchedulerTimer m_panelProbe;
    int m_probesLeft = panelProbeTries;
    std::optional<QRect> m_lastPlace;
};
