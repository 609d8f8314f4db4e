#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

// The application-wide notification names. The texts are the system's own.
namespace NotificationName {
inline constexpr char AppShouldRefresh[] = "AppShouldRefresh";
inline constexpr char DesktopImageShouldRefresh[] = "DesktopImageShouldRefresh";
inline constexpr char ListsShouldRefresh[] = "ListsShouldRefresh";
inline constexpr char PopoverShouldShow[] = "PopoverShouldShow";
inline constexpr char PopoverShouldClose[] = "PopoverShouldClose";
inline constexpr char ApplicationWillResignActive[] = "ApplicationWillResignActive";
inline constexpr char ApplicationWillBecomeActive[] = "ApplicationWillBecomeActive";
inline constexpr char ApplicationDidBecomeActive[] = "ApplicationDidBecomeActive";
} // namespace NotificationName

// The in-process notification centre: posts are delivered synchronously, on the GUI thread, to
// every observer of the name.
class AppNotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariantMap &userInfo)>;

    static AppNotificationCenter *shared();

    void post(const QString &name, const QVariantMap &userInfo = {});
    // The observation ends when `context` is destroyed or the connection is disconnected.
    QMetaObject::Connection observe(const QString &name, QObject *context, Handler handler);

signals:
    void posted(const QString &name, const QVariantMap &userInfo);
};
