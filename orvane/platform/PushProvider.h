#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariantMap>

// Where push tokens and push payloads come from. Linux has no push service, so the application
// uses LocalPushProvider; the interface keeps the shell independent of that.
class PushProvider : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks for a push token; the answer arrives later as didRegister or didFailToRegister.
    virtual void registerForRemoteNotifications() = 0;

signals:
    void didRegister(const QByteArray &token);
    void didFailToRegister(const QString &error);
    void didReceive(const QVariantMap &payload);
};
