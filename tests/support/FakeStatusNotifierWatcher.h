#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

// A StatusNotifierWatcher on the test's session bus, on a connection of its own (as a panel's
// would be): it records the items that register, and through call() the test reaches them as a
// host does. Calls to an item in this same process must use QDBus::BlockWithGui (the default
// here), so that the item can answer while the test waits.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    static constexpr char connectionName[] = "fake-statusnotifier-watcher";

    FakeStatusNotifierWatcher()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(connectionName)))
    {
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                             QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals
                                 | QDBusConnection::ExportAllProperties);
        m_registered = m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    ~FakeStatusNotifierWatcher() override
    {
        m_bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(QString::fromLatin1(connectionName));
    }

    bool isRegistered() const { return m_registered; }
    QStringList items() const { return m_items; }
    // What each RegisterStatusNotifierItem call passed: a bus name or an object path.
    QStringList registrations() const { return m_registrations; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    // A method of the item registered last, at its object path.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {},
                      const QString &path = QStringLiteral("/StatusNotifierItem"), QDBus::CallMode mode = QDBus::BlockWithGui)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_items.value(m_items.size() - 1), path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, mode, 10000);
    }
    // A property of the item registered last.
    QVariant property(const QString &name)
    {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QStringLiteral("org.kde.StatusNotifierItem"), name});
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service)
    {
        m_registrations << service;
        m_items << (service.startsWith(u'/') ? message().service() : service);
        emit StatusNotifierItemRegistered(service);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &) {}

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString &service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();

private:
    QDBusConnection m_bus;
    QStringList m_items;
    QStringList m_registrations;
    bool m_registered = false;
};
