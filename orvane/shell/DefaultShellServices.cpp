#include "DefaultShellServices.h"

#include "Analytics.h"
#include "AppManager.h"
#include "ListsManager.h"
#include "Logging.h"
#include "Network.h"
#include "NotificationSpace.h"
#include "Preferences.h"
#include "UpdateDeviceMutation.h"
#include "UpdaterManager.h"

// PLACEHOLDER: a manager that is not part of the program yet; replace the line with its call.
#define ORVANE_PLACEHOLDER(call) qCDebug(lcShell) << "placeholder, not yet connected:" << call

void DefaultShellServices::prepareHousekeeping()
{
    AppManager::shared();
}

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

void DefaultShellServices::refreshApp()
{
    AppManager::shared()->refresh();
}
void DefaultShellServices::refreshDesktopImage() { ORVANE_PLACEHOLDER("DesktopImageManager::refresh()"); }
void DefaultShellServices::refreshLists()
{
    ListsManager::shared()->refresh();
}
void DefaultShellServices::startWatchingDesktopImageDirectory() { ORVANE_PLACEHOLDER("DesktopImageManager::startWatchingDesktopImageDirectory()"); }
void DefaultShellServices::importDesktopImageDirectory() { ORVANE_PLACEHOLDER("DesktopImageManager::importDesktopImageDirectory()"); }
bool DefaultShellServices::isRandomProgress() { ORVANE_PLACEHOLDER("DesktopImageManager::isRandomProgress()"); return false; }
void DefaultShellServices::setIsRandomProgress(bool) { ORVANE_PLACEHOLDER("DesktopImageManager::setIsRandomProgress()"); }
void DefaultShellServices::pickRandomPhotos() { ORVANE_PLACEHOLDER("DesktopImageManager::pickRandomPhotos()"); }
void DefaultShellServices::postponeOverdueRandomChange() { ORVANE_PLACEHOLDER("DesktopImageManager::postponeOverdueRandomChange()"); }
void DefaultShellServices::syncMainScreenAfterSpaceChange() { ORVANE_PLACEHOLDER("DesktopImageManager::syncMainScreenAfterSpaceChange()"); }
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
