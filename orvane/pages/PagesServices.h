#pragma once

#include "Device.h"
#include "LIST.h"
#include "Photo.h"
#include "ReactionType.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Everything the library and settings pages ask of the rest of the program, in one seam. The
// engine, folder, service and link calls reach the shared managers directly; the calls that belong
// to the shell above this library (the software updater, bringing the application to the front,
// the housekeeping's check-in handling) do little here and are overridden by the shell, which
// installs its own services with Shared<PagesServices>::replace(). Tests record through a
// subclass. GUI thread only.
class PagesServices : public QObject
{
    Q_OBJECT
public:
    using FolderCompletion = std::function<void(const std::optional<QUrl> &folder)>;
    using DeviceCompletion = std::function<void(const std::optional<Device> &device)>;
    using ListsCompletion = std::function<void(const std::optional<QList<ListPtr>> &lists)>;

    static PagesServices *shared();

    explicit PagesServices(QObject *parent = nullptr);

    // --- The shell's part: no updater and no windows of its own without it ------------------
    virtual bool isUpdateAvailable() const { return false; }
    virtual bool isWillInstallUpdateOnQuit() const { return false; }
    // A check, download or installation of an update is under way.
    virtual bool isUpdateSessionInProgress() const { return false; }
    // The check the user asked for (installs at once an update held for quitting).
    virtual void checkForUpdates();
    // Brings the application's windows to the front.
    virtual void activateApplication() {}
    // Takes a check-in answer (none when the check-in failed) as the housekeeping does, then runs
    // `then` with it, in every case.
    virtual void handleCheckin(const std::optional<Device> &device, const DeviceCompletion &then);

    // --- The wallpaper engine, the folder chooser, the service and links -----------------------
    virtual void applyNotchToCurrentWallpapers();
    virtual void importDesktopImageDirectory();
    virtual void chooseFolder(const std::optional<QUrl> &current, FolderCompletion completion);
    virtual void checkinDevice(DeviceCompletion completion);
    virtual void fetchLists(ListsCompletion completion);
    // Posts a reaction about the photo without screens; the answer is not awaited.
    virtual void createReaction(const PhotoPtr &photo, ReactionType type);
    // Removes the photo's files, then the photo from the library and the database.
    virtual void deletePhotoFiles(const PhotoPtr &photo);
    // Writes the photo's thumbnail again from its picture; the answer is not awaited.
    virtual void makeThumbnail(const PhotoPtr &photo);
    // Shows a local folder in the file manager, or opens an http(s) address in the browser;
    // false (and nothing opened) for anything else.
    virtual bool openUrl(const QUrl &url);
    virtual void quit();

signals:
    // One of the update flags above changed.
    void updateStateChanged();
};
