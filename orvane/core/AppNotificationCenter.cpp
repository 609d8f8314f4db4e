/*
 * Broadcasts named notifications through a single signal on the shared centre, and each observer
 * filters that signal by name.
 */
#include "AppNotificationCenter.h"

#include "Dispatch.h"
#include "Shared.h"

AppNotificationCenter *AppNotificationCenter::shared()
{
    return Shared<AppNotificationCenter>::instance();
}

void AppNotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    // A post made off the main thread is handed to Dispatch::main, with this centre as its
    // context, and repeated from there. Only a post made on the main thread emits the signal.
    if (!Dispatch::isMainThread()) {
        Dispatch::main(this, [this, name, userInfo] { post(name, userInfo); });
        return;
    }
    emit posted(name, userInfo);
}

QMetaObject::Connection AppNotificationCenter::observe(const QString &name, QObject *context, Handler handler)
{
    // Every observer receives every post and ignores the names it did not ask for. Destroying the
    // context object ends the connection.
    return connect(this, &AppNotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const QString &posted, const QVariantMap &info) {
                       if (posted == name)
                           handler(info);
                   });
}
