#pragma once

#include "PagesServices.h"
#include "Shared.h"

#include <QStringList>

#include <functional>

// Installed as the shared PagesServices for its lifetime. Records the calls the pages make on the
// services that tests cannot watch otherwise (updates, activation, the engine's re-apply and
// import, the folder chooser, links, quitting); the service calls (check-in, lists, reactions,
// deleting files) go to the real managers unless `holdService` keeps their completions for the
// test to answer.
class RecordingPagesServices final : public PagesServices
{
public:
    RecordingPagesServices() { Shared<PagesServices>::replace(this); }
    ~RecordingPagesServices() override { Shared<PagesServices>::reset(); }

    QStringList calls;
    int count(const QString &name) const { return int(calls.count(name)); }

    bool updateAvailable = false, willInstallOnQuit = false, inProgress = false;
    void setUpdateState(bool available, bool willInstall, bool progress)
    {
        updateAvailable = available;
        willInstallOnQuit = willInstall;
        inProgress = progress;
        emit updateStateChanged();
    }

    // The folder the chooser "picks" (none: the user cancels).
    std::optional<QUrl> chosenFolder;
    std::optional<QUrl> chooserStart;

    bool holdService = false;
    QList<DeviceCompletion> checkins;
    QList<ListsCompletion> listFetches;

    bool isUpdateAvailable() const override { return updateAvailable; }
    bool isWillInstallUpdateOnQuit() const override { return willInstallOnQuit; }
    bool isUpdateSessionInProgress() const override { return inProgress; }
    void checkForUpdates() override { calls << QStringLiteral("checkForUpdates"); }
    void activateApplication() override { calls << QStringLiteral("activateApplication"); }
    void handleCheckin(const std::optional<Device> &device, const DeviceCompletion &then) override
    {
        calls << QStringLiteral("handleCheckin");
        then(device);
    }
    void applyNotchToCurrentWallpapers() override { calls << QStringLiteral("applyNotch"); }
    void importDesktopImageDirectory() override { calls << QStringLiteral("import"); }
    void chooseFolder(const std::optional<QUrl> &current, FolderCompletion completion) override
    {
        calls << QStringLiteral("chooseFolder");
        chooserStart = current;
        if (chosenFolder)
            completion(chosenFolder);
    }
    void checkinDevice(DeviceCompletion completion) override
    {
        calls << QStringLiteral("checkin");
        if (holdService)
            checkins << std::move(completion);
        else
            PagesServices::checkinDevice(std::move(completion));
    }
    void fetchLists(ListsCompletion completion) override
    {
        calls << QStringLiteral("fetchLists");
        if (holdService)
            listFetches << std::move(completion);
        else
            PagesServices::fetchLists(std::move(completion));
    }
    void createReaction(const PhotoPtr &photo, ReactionType type) override
    {
        calls << u"reaction " + toText(type) + u' ' + photo->id();
        PagesServices::createReaction(photo, type);
    }
    void deletePhotoFiles(const PhotoPtr &photo) override
    {
        calls << u"delete " + photo->id();
        PagesServices::deletePhotoFiles(photo);
    }
    void makeThumbnail(const PhotoPtr &photo) override
    {
        calls << u"makeThumbnail " + photo->id();
        PagesServices::makeThumbnail(photo);
    }
    bool openUrl(const QUrl &url) override
    {
        calls << u"open " + url.toString();
        return true;
    }
    void quit() override { calls << QStringLiteral("quit"); }
};
