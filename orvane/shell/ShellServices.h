#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// Everything the shell asks of the other managers (housekeeping, lists, the wallpaper engine,
// updates, the notification centre, the service). AppDelegate reaches them only through this
// seam: the application runs DefaultShellServices, tests hand in a recording fake.
class ShellServices
{
public:
    virtual ~ShellServices() = default;

    // The housekeeping object and, with it, the update controller (made before launching ends).
    virtual void prepareHousekeeping() = 0;
    virtual void startAnalytics() = 0;
    // The lists owner, with the stored lists loaded and the first one current.
    virtual void prepareLists() = 0;
    // Asks the service whether the GraphQL endpoint or the update feed moved; does not wait.
    virtual void fetchEndpoint() = 0;

    // The heartbeat's three steps.
    virtual void refreshApp() = 0;
    virtual void refreshDesktopImage() = 0;
    virtual void refreshLists() = 0;

    // The wallpaper engine.
    virtual void startWatchingDesktopImageDirectory() = 0;
    virtual void importDesktopImageDirectory() = 0;
    virtual bool isRandomProgress() = 0;
    virtual void setIsRandomProgress(bool value) = 0;
    virtual void pickRandomPhotos() = 0;
    virtual void postponeOverdueRandomChange() = 0;
    virtual void syncMainScreenAfterSpaceChange() = 0;
    // For good, the program being about to end without its database: the picture folder's watch
    // and import, the auto-changing change and the picture downloads stop writing.
    virtual void stopWriters() = 0;

    // Refetches the current list's first page when it is an hour old.
    virtual void freshenCurrentList() = 0;
    // The user-visible update check.
    virtual void checkForUpdates() = 0;
    // Queues a push payload for the in-app notification centre.
    virtual void enqueueNotification(const QVariantMap &payload) = 0;
    // Sends a new push token to the service; `done` receives whether the service took it.
    virtual void updatePushToken(const QString &token, std::function<void(bool accepted)> done) = 0;
};
