/*
 * The constructor subscribes to logind's PrepareForSleep on the system bus, and each signal's
 * boolean becomes willSleep or didWake. When the bus or the subscription fails, m_connected stays
 * false and nothing is ever emitted.
 */
#include "SleepWatcher.h"

#include "Logging.h"

#include <QDBusConnection>

SleepWatcher::SleepWatcher(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    m_connected = bus.isConnected()
        && bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
    if (!m_connected)
        qCDebug(lcPlatform) << "sleep and wake are not reported: no system bus";
}

void SleepWatcher::prepareForSleep(bool start)
{
    qCDebug(lcPlatform) << (start ? "system will sleep" : "system did wake");
    if (start)
        emit willSleep();
    else
        emit didWake();
}
