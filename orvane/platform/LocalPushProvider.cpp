/*
 * Push provider with no service: registration reports failure, and deliver() re-emits a payload as
 * received.
 */
#include "LocalPushProvider.h"

#include "Dispatch.h"

void LocalPushProvider::registerForRemoteNotifications()
{
    Dispatch::main(this, [this] { emit didFailToRegister(QStringLiteral("no push service on this system")); });
}

void LocalPushProvider::deliver(const QVariantMap &payload)
{
    emit didReceive(payload);
}
