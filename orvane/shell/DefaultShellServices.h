#pragma once

#include "ShellServices.h"

// The shell's services as the application runs them: the shared managers. Managers that are not
// part of the program yet are marked placeholders: each logs its call at debug level and is
// filled in when that manager arrives.
class DefaultShellServices final : public ShellServices
{
public:
    void prepareHousekeeping() override;
    void startAnalytics() override;
    void prepareLists() override;
    void fetchEndpoint() override;
    void refreshApp() override;
    void refreshDesktopImage() override;
    void refreshLists() override;
    void startWatchingDesktopImageDirectory() override;
    void importDesktopImageDirectory() override;
    bool isRandomProgress() override;
    void setIsRandomProgress(bool value) override;
    void pickRandomPhotos() override;
    void postponeOverdueRandomChange() override;
    void syncMainScreenAfterSpaceChange() override;
    void stopWriters() override;
    void freshenCurrentList() override;
    void checkForUpdates() override;
    void enqueueNotification(const QVariantMap &payload) override;
    void updatePushToken(const QString &token, std::function<void(bool accepted)> done) override;
};
