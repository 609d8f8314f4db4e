#pragma once

#include <QFlags>
#include <QString>

#include <functional>

// The answers a delegate of a system notification centre gives. Nothing installs it: the
// application posts no system notifications (pushes are shown in the popover), but the type is
// kept so that the answers are defined should one be installed.
class NotificationManager
{
public:
    enum PresentationOption { Banner = 0x1, Sound = 0x2, Badge = 0x4, List = 0x8 };
    Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)

    static constexpr char attendedAction[] = "Attended";
    static constexpr char ignoreAction[] = "IgnoreNotification";

    // A notification is about to be shown while the application is in front: as a banner with sound.
    void willPresentNotification(const std::function<void(PresentationOptions)> &completionHandler) const;
    // The user acted on a notification: whatever the action, the handler is called once, at once.
    void didReceiveNotificationResponse(const QString &actionIdentifier,
                                        const std::function<void()> &completionHandler) const;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationManager::PresentationOptions)
