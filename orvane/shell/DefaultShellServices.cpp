#include "DefaultShellServices.h"

#include "DesktopImageManager.h"

#include "Analytics.h"
#include "ListsManager.h"
#include "Logging.h"
#include "Network.h"
#include "NotificationSpace.h"
#include "Preferences.h"
#include "UpdateDeviceMutation.h"
#include "UpdaterManager.h"

// PLACEHOLDER: a manager that is not part of the program yet; replace the line with its call.
#define ORVANE_PLACEHOLDER(call) qCDebug(lcShell) << "placeholder, not yet connected:" << call

void DefaultShellServices::prepareHousekeeping() { ORVANE_PLACEHOLDER("AppManager::shared()"); }

void DefaultShellServices::startAnalytics()
{
    Analytics::start();
}

void DefaultShellServices::prepareLists()
{
    ListsManager::shared();
}

void DefaultShellServices::fetchEndpoint()
{
    Network::shared()->fetchEndpoint();
}

void DefaultShellServices::refreshApp() { ORVANE_PLACEHOLDER("AppManager::refresh()"); }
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
    variables.uid = Preferences::shared()->deviceId();
    variables.apnsToken = token;
    Network::send(UpdateDeviceMutation(std::move(variables)),
                  [done = std::move(done)](const GraphQLResult<UpdateDeviceMutation::Data> &result) {
                      const bool accepted = result.hasData() && result.errors.isEmpty()
                          && result.data->updateDevice().has_value();
                      if (!accepted)
                          qCDebug(lcShell) << "the push token was not taken:" << result.failure.value_or(QStringLiteral("no device in the answer"));
                      done(accepted);
                  });
}
