/*
 * Hands each ShellServices call to the shared manager that owns the work: application
 * housekeeping, the wallpaper engine, the lists, the network, updates, notifications or analytics.
 * The prepare methods only call shared(), so that manager is created at that moment.
 * updatePushToken is the one method that sends a request itself; it reports the outcome later
 * through its callback.
 */
#include "DefaultShellServices.h"

#include "Analytics.h"
#include "AppManager.h"
#include "DesktopImageManager.h"
#include "ListsManager.h"
#include "Logging.h"
#include "Network.h"
#include "NotificationSpace.h"
#include "Preferences.h"
#include "UpdateDeviceMutation.h"
#include "UpdaterManager.h"

void DefaultShellServices::prepareHousekeeping()
{
    // Creating the shared instance is the whole effect; what happens in its construction is the
    // manager's concern.
    AppManager::shared();
}

void DefaultShellServices::startAnalytics()
{
    Analytics::start();
}

void DefaultShellServices::prepareLists()
{
    // Same as for housekeeping: calling shared() creates the lists manager here if it does not
    // exist yet.
    ListsManager::shared();
}

void DefaultShellServices::fetchEndpoint()
{
    Network::shared()->fetchEndpoint();
}

void DefaultShellServices::refreshApp()
{
    AppManager::shared()->refresh();
}

void DefaultShellServices::refreshDesktopImage()
{
    DesktopImageManager::shared()->refresh();
}

void DefaultShellServices::refreshLists()
{
    ListsManager::shared()->refresh();
}

void DefaultShellServices::startWatchingDesktopImageDirectory()
{
    DesktopImageManager::shared()->startWatchingDesktopImageDirectory();
}

void DefaultShellServices::importDesktopImageDirectory()
{
    DesktopImageManager::shared()->importDesktopImageDirectory();
}

bool DefaultShellServices::isRandomProgress()
{
    return DesktopImageManager::shared()->isRandomProgress();
}

void DefaultShellServices::setIsRandomProgress(bool value)
{
    DesktopImageManager::shared()->setIsRandomProgress(value);
}

void DefaultShellServices::pickRandomPhotos()
{
    DesktopImageManager::shared()->pickRandomPhotos();
}

void DefaultShellServices::postponeOverdueRandomChange()
{
    DesktopImageManager::shared()->postponeOverdueRandomChange();
}

void DefaultShellServices::syncMainScreenAfterSpaceChange()
{
    DesktopImageManager::shared()->syncMainScreenAfterSpaceChange();
}

void DefaultShellServices::stopWriters()
{
    DesktopImageManager::shared()->stopWriters();
}

void DefaultShellServices::freshenCurrentList()
{
    ListsManager::shared()->freshenCurrentList();
}

void DefaultShellServices::checkForUpdates()
{
    UpdaterManager::shared()->checkForUpdates();
}

void DefaultShellServices::enqueueNotification(const QVariantMap &payload)
{
    NotificationSpace::shared()->enqueue(payload);
}

void DefaultShellServices::updatePushToken(const QString &token, std::function<void(bool)> done)
{
    // The update-device mutation with "uid" and "apnsToken"; the token counts as taken only when
    // the service answers with the device.
    DeviceMutationVariables variables;
    // The device is named by the id kept in preferences, so the service can match the token to
    // this device.
    variables.uid = Preferences::shared()->deviceId();
    variables.apnsToken = token;
    Network::send(UpdateDeviceMutation(std::move(variables)),
                  [done = std::move(done)](const GraphQLResult<UpdateDeviceMutation::Data> &result) {
                      // A result that has data but also carries GraphQL errors counts as refused,
                      // as does an answer without the device.
                      const bool accepted = result.hasData() && result.errors.isEmpty()
                          && result.data->updateDevice().has_value();
                      if (!accepted)
                          qCDebug(lcShell) << "the push token was not taken:" << result.failure.value_or(QStringLiteral("no device in the answer"));
                      // done is called from the result callback on both paths, with the verdict.
                      done(accepted);
                  });
}
