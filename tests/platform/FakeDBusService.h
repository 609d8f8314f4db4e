#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>

#include <functional>
#include <gtest/gtest.h>

// A service on the test's private session bus, on a connection of its own so that calls reach it
// through the bus daemon exactly as they would reach the real desktop. It records every message
// and answers through `reply`.
class FakeDBusService : public QDBusVirtualObject
{
public:
    using Reply = std::function<QDBusMessage(const QDBusMessage &)>;

    FakeDBusService(const QString &service, const QString &path, Reply reply)
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, service))
        , m_service(service)
        , m_reply(std::move(reply))
    {
        EXPECT_TRUE(m_connection.registerVirtualObject(path, this));
        EXPECT_TRUE(m_connection.registerService(service));
    }
    ~FakeDBusService() override
    {
        m_connection.unregisterService(m_service);
        QDBusConnection::disconnectFromBus(m_service);
    }

    QList<QDBusMessage> messages;

    // The connection that owns the service name: signals sent on it come from the service.
    QDBusConnection connection() const { return m_connection; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        messages << message;
        return connection.send(m_reply(message));
    }
    QString introspect(const QString &) const override { return {}; }

private:
    QDBusConnection m_connection;
    QString m_service;
    Reply m_reply;
};
