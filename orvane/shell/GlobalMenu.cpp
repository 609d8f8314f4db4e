#include "GlobalMenu.h"

#include "DBusMenuExporter.h"
#include "Logging.h"
#include "TrayBusConnection.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QWindow>

#include <algorithm>

GlobalMenu::GlobalMenu(QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
{
}

GlobalMenu::~GlobalMenu()
{
    setWindows({});
}

void GlobalMenu::setWindows(const QList<QWindow *> &windows)
{
    const QList<Carrier> before = m_carriers;
    for (const Carrier &carrier : before) {
        if (!windows.contains(carrier.window))
            remove(carrier.window);
    }
    for (QWindow *window : windows) {
        const bool known = std::any_of(m_carriers.cbegin(), m_carriers.cend(),
                                       [window](const Carrier &c) { return c.window == window; });
        if (known || !window)
            continue;
        if (!m_bus)
            openBus();
        const Carrier carrier{window, quint32(window->winId())};
        m_carriers << carrier;
        connect(window, &QObject::destroyed, this, [this, window] { remove(window); });
        registerWindow(carrier.id);
    }
}

void GlobalMenu::remove(QWindow *window)
{
    const auto it = std::find_if(m_carriers.begin(), m_carriers.end(), [window](const Carrier &c) { return c.window == window; });
    if (it == m_carriers.end())
        return;
    const quint32 id = it->id;
    m_carriers.erase(it);
    disconnect(window, &QObject::destroyed, this, nullptr);
    callRegistrar(QStringLiteral("UnregisterWindow"), {id});
}

void GlobalMenu::openBus()
{
    m_bus = std::make_unique<TrayBusConnection>(QStringLiteral("the main menu"));
    exportMenu();
    // A closed connection takes the menu with it: it is served again on the new one, and the
    // registrar told again, as it drops the windows of a peer that leaves the bus.
    connect(m_bus.get(), &TrayBusConnection::reconnected, this, [this] {
        exportMenu();
        registerAll();
    });
}

void GlobalMenu::exportMenu()
{
    m_registrar.reset();
    m_exporter.reset();
    const QDBusConnection bus = m_bus->connection();
    m_exporter = std::make_unique<DBusMenuExporter>(m_menu, bus, QStringLiteral("the main menu"));
    m_registrar = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(registrarService), bus,
                                                        QDBusServiceWatcher::WatchForOwnerChange);
    // A registrar that starts, or takes the name over from another, knows no window of ours yet.
    connect(m_registrar.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (!newOwner.isEmpty())
                    registerAll();
            });
}

void GlobalMenu::registerAll()
{
    for (const Carrier &carrier : std::as_const(m_carriers))
        registerWindow(carrier.id);
}

void GlobalMenu::registerWindow(quint32 id)
{
    callRegistrar(QStringLiteral("RegisterWindow"),
                  {id, QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(DBusMenuExporter::objectPath)))});
}

void GlobalMenu::callRegistrar(const QString &method, const QVariantList &arguments)
{
    if (!m_bus || !m_bus->isConnected() || !m_exporter || !m_exporter->isExported())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(registrarService), QString::fromLatin1(registrarPath),
                                                       QString::fromLatin1(registrarInterface), method);
    call.setArguments(arguments);
    // A desktop without a global menu bar shows no menu: nothing is started for one.
    call.setAutoStartService(false);
    // Never waited for: this connection answers nothing on the GUI thread while it waits.
    auto *pending = new QDBusPendingCallWatcher(m_bus->connection().asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [method](QDBusPendingCallWatcher *done) {
        if (done->isError())
            qCDebug(lcShell).noquote() << "no global menu bar took the main menu:" << method << done->error().message();
        done->deleteLater();
    });
}
