#pragma once

#include "Scheduler.h"

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QRect>
#include <optional>

class DBusMenuExporter;
class MutterDisplayLayout;
class QMenu;
class QSystemTrayIcon;
class QWindow;
class StatusNotifierItem;
class TrayBusConnection;

// The tray icon: the monochrome "statusBarIcon", a left click (or a double click) reported as
// leftClicked, a right click as rightClicked; the tray shows the status menu itself on a right
// click. A StatusNotifierItem host that draws the menu itself tells only that it shows it: that is
// reported as rightClicked, whichever button opened it. Where a StatusNotifierWatcher runs, the icon is a StatusNotifierItem of our own with the
// menu exported as dbusmenu, on a bus connection of their own (TrayBusConnection), so that the place the host gives with a click is kept
// (clickPlace()); elsewhere it is Qt's XEmbed tray icon, whose place the X server tells. Its ink
// follows the panel: a mask for hosts that tint masks themselves, and otherwise light or dark by
// the panel's colour, read behind the icon once the tray has placed it (see TrayIconInk).
class StatusItem : public QObject
{
    Q_OBJECT
public:
    // `statusNotifier`: whether the tray is a StatusNotifierItem host (isStatusNotifierHost()).
    StatusItem(QMenu *menu, bool statusNotifier, QObject *parent = nullptr);
    ~StatusItem() override;

    // The icon's place on screen once an XEmbed tray has taken it in and shows it; invalid before
    // that, without a tray, and always with a StatusNotifierItem host, which does not tell.
    QRect geometry() const;
    // That place once it is on a panel (PopoverPlacement::isOnPanel): a tray may show a new icon
    // somewhere else first, while it lays itself out.
    std::optional<QRect> panelPlace() const;
    // Whether a tray host exists to show the icon.
    static bool isTrayAvailable();
    // Whether the tray speaks the StatusNotifierItem protocol (D-Bus): no icon geometry, and menus
    // carry only plain rows. A blocking question to the bus: asked once at start-up.
    static bool isStatusNotifierHost();

    // Whether the icon is our own StatusNotifierItem (else Qt's XEmbed icon).
    bool isStatusNotifierItem() const { return m_trayBus != nullptr; }
    // Where the host said the icon was last clicked, on our screens; none before a click and
    // when the host gave no usable place.
    std::optional<QPoint> clickPlace() const { return m_clickPlace; }

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // The item on the bus now: another after its connection was lost, none while it is made again.
    StatusNotifierItem *statusNotifierItem() const { return m_item; }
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
    void makeTrayIcon(QMenu *menu);
    void makeStatusNotifierItem(QMenu *menu);
    // The item and its menu on the tray's connection as it is now; false when the bus refused them.
    bool exportStatusNotifierItem(QMenu *menu);
    QIcon icon() const;
    // The window of the XEmbed icon once the tray has taken it in and shows it.
    static QWindow *embeddedIcon();
    std::optional<QRect> placedIcon() const;
    std::optional<QRect> placeOf(QWindow *icon) const;

    QSystemTrayIcon *m_tray = nullptr;
    TrayBusConnection *m_trayBus = nullptr;
    StatusNotifierItem *m_item = nullptr;
    DBusMenuExporter *m_menuExporter = nullptr;
    MutterDisplayLayout *m_hostLayout = nullptr; // kept, so that a click never waits for the compositor
    std::optional<QPoint> m_clickPlace;
    QColor m_ink;
    SchedulerTimer m_panelProbe;
    int m_probesLeft = panelProbeTries;
    std::optional<QRect> m_lastPlace;
};
