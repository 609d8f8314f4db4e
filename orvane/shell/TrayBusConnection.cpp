/*
 * Gives what it serves a session-bus connection of its own, with libdbus limits on message size
 * and on unhandled bytes, and makes it again when libdbus closes it. open() makes a connection
 * under a new name, sets both limits and routes the local Disconnected signal to lost(). lost()
 * schedules reconnect() after a pause that grows while connections keep dying soon after opening.
 * reconnect() opens the next connection and emits reconnected() so the owner moves its objects,
 * then drops the old one. m_reconnecting keeps a single cycle running at a time.
 */
#include "TrayBusConnection.h"

#include "Clock.h"
#include "Logging.h"
#include "Scheduler.h"

#include <QDBusError>

#include <algorithm>
#include <dbus/dbus.h>

namespace {
// libdbus's own signal on a connection of its, the last message it gives on one that has closed.
const QString localPath = QStringLiteral(DBUS_PATH_LOCAL);
const QString localInterface = QStringLiteral(DBUS_INTERFACE_LOCAL);
const QString disconnected = QStringLiteral("Disconnected");
} // namespace

TrayBusConnection::TrayBusConnection(QString served, QObject *parent)
    : QObject(parent)
    , m_served(std::move(served))
    , m_connection(QString())
{
    if (!open())
        qCWarning(lcShell).noquote() << m_served << "has no connection to the session bus:" << m_lastError;
}

TrayBusConnection::~TrayBusConnection()
{
    // Unhooked first, so that closing the connection here cannot call lost() on an object being
    // destroyed.
    m_connection.disconnect(QString(), localPath, localInterface, disconnected, this, SLOT(lost()));
    QDBusConnection::disconnectFromBus(m_connection.name());
}

bool TrayBusConnection::open()
{
    // QtDBus keeps connections by name and hands back an existing one for a name in use, so the
    // object's address plus the count gives each open its own, e.g. "orvane-tray-<address>-2" on
    // the second.
    const QString name = QStringLiteral("orvane-tray-%1-%2").arg(quintptr(this), 0, 16).arg(++m_opened);
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    if (!connection.isConnected()) {
        m_lastError = connection.lastError().message();
        // A connection that failed still stays registered under its name; this releases it.
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    auto *raw = static_cast<DBusConnection *>(connection.internalPointer());
    dbus_connection_set_max_message_size(raw, maxMessageBytes);
    dbus_connection_set_max_received_size(raw, maxUnhandledBytes);
    connection.connect(QString(), localPath, localInterface, disconnected, this, SLOT(lost()));
    m_connection = connection;
    m_openedAtMs = Clock::shared()->monotonicMs();
    return true;
}

void TrayBusConnection::lost()
{
    // m_reconnecting also keeps a second Disconnected from scheduling a second reconnect.
    if (m_reconnecting || m_connection.isConnected())
        return; // an old connection's last word
    m_reconnecting = true;
    // A connection that lived settledMs or longer resets the pause, so its loss is answered at
    // once; one lost sooner waits the current pause.
    if (Clock::shared()->monotonicMs() - m_openedAtMs >= settledMs)
        m_pauseMs = 0;
    qCWarning(lcShell).noquote().nospace()
        << "the bus connection of " << m_served << " was closed (a message over " << maxMessageBytes
        << " bytes, or the bus went away); it is put on a new one "
        << (m_pauseMs > 0 ? QStringLiteral("in %1 s").arg(m_pauseMs / 1000) : QStringLiteral("now"));
    reconnectLater();
}

void TrayBusConnection::reconnectLater()
{
    Scheduler::shared()->schedule(m_pauseMs, this, [this] { reconnect(); });
    // From 0 the pause goes 1000, 2000, 4000 … 32000, then 60000 and stays there.
    m_pauseMs = std::clamp(2 * m_pauseMs, firstPauseMs, maxPauseMs);
}

void TrayBusConnection::reconnect()
{
    const QString old = m_connection.name();
    if (!open()) {
        // After giving up, m_reconnecting stays true, so later Disconnected signals are ignored.
        if (++m_failedConnects < maxFailedConnects)
            reconnectLater();
        else
            qCWarning(lcShell).noquote() << m_served << "is given up: the session bus could not be reached" << m_failedConnects
                                         << "times in a row:" << m_lastError;
        return;
    }
    m_failedConnects = 0;
    m_reconnecting = false;
    emit reconnected();
    // The old name differs from the new one (m_opened grew), and it is released only after the
    // owner has moved to the new connection.
    QDBusConnection::disconnectFromBus(old);
}
