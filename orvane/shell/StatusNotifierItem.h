#pragma once

#include "StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <QPoint>

class QDBusServiceWatcher;

// The tray icon as a StatusNotifierItem of its own on the session bus (org.kde.StatusNotifierItem
// at /StatusNotifierItem of the connection's own name), registered with the StatusNotifierWatcher
// and again whenever a watcher appears. Unlike Qt's tray icon it keeps what
// the host says about a click: Activate(x, y) and ContextMenu(x, y) carry the place, in the host's
// own coordinates. The menu is whatever dbusmenu object `menuPath` names.
class StatusNotifierItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(SniImageList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ iconName)
    Q_PROPERTY(SniImageList OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionIconName READ iconName)
    Q_PROPERTY(SniImageList AttentionIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionMovieName READ iconName)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    static constexpr char watcherService[] = "org.kde.StatusNotifierWatcher";
    static constexpr char objectPath[] = "/StatusNotifierItem";

    StatusNotifierItem(QDBusConnection bus, const QDBusObjectPath &menuPath, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether a StatusNotifierWatcher is on the bus (a blocking question to the bus).
    static bool isWatcherPresent(const QDBusConnection &bus);

    // Whether the item is on the bus.
    bool isExported() const { return m_exported; }
    // Tells the watcher of the item, once its icon and tooltip are set: a host reads them as it
    // learns of the item, and a change announced while it does can make it drop the item.
    void show();

    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const { return QStringLiteral("Orvane"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconThemePath() const { return {}; }
    QString iconName() const { return {}; }
    SniImageList iconPixmap() const { return m_pixmaps; }
    SniImageList noPixmap() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return m_menuPath; }

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString &orientation);

signals:
    // A left click (or the host's activation) at `hostPoint`, in the host's coordinates.
    void activated(const QPoint &hostPoint);
    // The host asks for the menu at `hostPoint`: it does not draw dbusmenu menus itself.
    void contextMenuRequested(const QPoint &hostPoint);

    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString &status);

private:
    void registerWithWatcher();
    void watcherOwnerChanged(const QString &newOwner);

    QDBusConnection m_bus;
    QDBusObjectPath m_menuPath;
    SniImageList m_pixmaps;
    QString m_toolTip;
    bool m_exported = false;
    bool m_shown = false;
    QDBusServiceWatcher *m_watcherWatch;
    // A watcher is told of the item once: GNOME's AppIndicator extension resets an item that
    // registers again and, while it is still reading the item, drops it from the top bar.
    bool m_registering = false;
    QString m_registeredWith; // the watcher's unique name that took the item
    QString m_watcherOwner;   // the watcher's unique name as last announced on the bus
};
