#include "NotificationManager.h"

void NotificationManager::willPresentNotification(const std::function<void(PresentationOptions)> &completionHandler) const
{
    completionHandler(Banner | Sound);
}

void NotificationManager::didReceiveNotificationResponse(const QString &, const std::function<void()> &completionHandler) const
{
    // "Attended" and "IgnoreNotification" are the known actions; every response ends the same way.
    completionHandler();
}
