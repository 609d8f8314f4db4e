#pragma once

#include "PushProvider.h"

// The push provider of a system without a push service: registration always fails, so no
// token is ever sent; payloads handed in by deliver() (from `orvane --push FILE` over the
// single-instance socket) arrive as if pushed, for development and tests.
class LocalPushProvider : public PushProvider
{
    Q_OBJECT
public:
    using PushProvider::PushProvider;

    void registerForRemoteNotifications() override;
    void deliver(const QVariantMap &payload);
};
