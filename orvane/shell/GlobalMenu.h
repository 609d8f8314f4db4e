#pragma once

#include <QList>
#include <QObject>

#include <memory>

class DBusMenuExporter;
class QDBusServiceWatcher;
class QMenu;
class QWindow;
class TrayBusConnection;

// The main menu in the desktop's global menu bar (Plasma's global menu, Unity's): the menu is
// exported as dbusmenu and each window that carries it is registered with the desktop's
// application-menu registrar (com.canonical.AppMenu.Registrar, RegisterWindow(window id, menu
// path)); a window that stops carrying it, or goes, is unregistered. Where no registrar runs the
// calls go nowhere and nothing is shown; a registrar that starts later (its name gets an owner)
// is told of every window then. Nothing is asked of the bus before the first window: the menu is
// served on a bounded connection of its own (TrayBusConnection), made then, as any peer can call
// it.
class GlobalMenu : public QObject
{
    Q_OBJECT
public:
    static constexpr char registrarService[] = "com.canonical.AppMenu.Registrar";
    static constexpr char registrarPath[] = "/com/canonical/AppMenu/Registrar";
    static constexpr char registrarInterface[] = "com.canonical.AppMenu.Registrar";

    explicit GlobalMenu(QMenu *menu, QObject *parent = nullptr);
    ~GlobalMenu() override;

    // The windows that carry the menu from now on (none: the menu is shown for no window).
    void setWindows(const QList<QWindow *> &windows);

private:
    struct Carrier
    {
        QWindow *window;
        quint32 id; // the window's id as it was registered: the window may be gone when it is unregistered
    };
    void openBus();
    void exportMenu();
    void registerAll();
    void registerWindow(quint32 id);
    void callRegistrar(const QString &method, const QVariantList &arguments);
    void remove(QWindow *window);

    QMenu *m_menu;
    std::unique_ptr<TrayBusConnection> m_bus;
    std::unique_ptr<DBusMenuExporter> m_exporter;
    std::unique_ptr<QDBusServiceWatcher> m_registrar;
    QList<Carrier> m_carriers;
};
