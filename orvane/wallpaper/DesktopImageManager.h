#pragma once

#include "DesktopImageApplier.h"
#include "Photo.h"
#include "PictureDownload.h"
#include "PictureFolderWatch.h"
#include "Reaction.h"
#include "Refreshable.h"
#include "ScreenInfo.h"
#include "SerialQueue.h"
#include "ServiceCall.h"
#include "UnitProgress.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DesktopLayoutFollower;
class DesktopPicture;
class PictureFolderImport;
class RandomWallpaperCycle;
class Preferences;
class QQmlEngine;
class QJSEngine;

// The wallpaper engine: sets desktop pictures screen by screen (with notch-free variants where the
// notch options ask for them), sets a photo as the desktop picture (downloading it first when its
// file is missing) with published progress, puts pictures back after the notch options or the
// workspace changed, and removes library pictures with their files. Lives on the GUI thread; the
// pictures are applied on worker threads, from screen snapshots, through `DesktopPicture`.
//
// One set of a photo runs at a time. Its completion is called exactly once: true when the picture
// was applied to every chosen screen, false on failure, cancel, or when another photo's set
// replaces it; a call for the photo being set leaves that set running, and its completion is
// called with that set's outcome.
// A replaced or cancelled set stops at its next stage (it never applies its picture and never ends
// the newer set's progress). A set that ends without its picture applied (failed, cancelled or
// replaced) takes out of the library the photo it put there, so that no entry without a picture
// is left, and the picture its download stored goes too (unless a screen shows it); a photo that
// an auto-changing change has stored meanwhile is that change's and stays.
//
// Which files of the picture folder are a service photo's own is recorded, not guessed from
// names: see ServicePhotoClaim and OwnDownloads.
//
// Everything handed to the desktop (sets of photos, auto-changing changes, re-applies) goes one
// apply after another, in the order asked: the last apply decides every screen it covers, and no
// two applies write notch-free variants at the same time.
//
// The auto-changing cycle (RandomWallpaperCycle) and the picture folder's watch and import
// (PictureFolderImport) are the engine's own parts; their state is published here.
class DesktopImageManager : public QObject, public Refreshable, public PictureFolderWatch
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList imageExtensions READ imageExtensions CONSTANT)
    Q_PROPERTY(double fractionCompleted READ fractionCompleted NOTIFY fractionCompletedChanged)
    // The unit counts of the running set's download beside its share done; 100 units before the
    // first download reports. A set starts at none done, a download gives its own counts, and a
    // finish makes every unit done. They stay after the set ends.
    Q_PROPERTY(UnitProgress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool isProgress READ isProgress NOTIFY isProgressChanged)
    Q_PROPERTY(bool isRandomProgress READ isRandomProgress WRITE setIsRandomProgress NOTIFY isRandomProgressChanged)
    Q_PROPERTY(double sizeOfImages READ sizeOfImages NOTIFY sizeOfImagesChanged)
    // The photo of the latest set, as its stored fields by name (empty before the first set).
    Q_PROPERTY(QVariantMap photo READ photoValues NOTIFY photoChanged)
    Q_PROPERTY(QStringList latestRandomPhotoIds READ latestRandomPhotoIds NOTIFY latestRandomPhotoIdsChanged)
    Q_PROPERTY(QVariantList randomPhotos READ randomPhotoValues NOTIFY randomPhotosChanged)

public:
    using Completion = std::function<void(bool ok)>;
    using ApplyCompletion = std::function<void(bool ok, const QString &error)>;
    using ThumbnailCompletion = std::function<void(const Result<void> &made)>;
    using BatchCompletion = PictureDownload::BatchCompletion;

    static constexpr qint64 finishDelayMs = 200; // the full progress bar stays this long

    static DesktopImageManager *shared();
    static DesktopImageManager *create(QQmlEngine *, QJSEngine *);

    // Sets pictures through `desktop` (thread-safe, used from worker threads). No default
    // constructor: QML would make its own singleton with it instead of taking the shared one.
    explicit DesktopImageManager(DesktopPicture *desktop, QObject *parent = nullptr);
    ~DesktopImageManager() override;

    QStringList imageExtensions() const;
    double fractionCompleted() const { return m_fractionCompleted; }
    UnitProgress progress() const { return m_progress; }
    bool isProgress() const { return m_isProgress; }
    bool isRandomProgress() const;
    void setIsRandomProgress(bool value);
    double sizeOfImages() const;
    PhotoPtr photo() const { return m_photo; }
    QVariantMap photoValues() const;
    QStringList latestRandomPhotoIds() const;
    QList<PhotoPtr> randomPhotos() const;
    QVariantList randomPhotoValues() const;

    // --- Applying pictures -------------------------------------------------------------------
    // All screens in their order (absent or true), or the main screen (false; the first screen
    // when none is main; none without screens).
    static QList<ScreenInfo> targetScreens(std::optional<bool> all = std::nullopt);
    // Applies one picture file to each screen, on a worker thread; the notch options are those in
    // force at the call. The completion (GUI thread) says whether every screen was set; an empty
    // screen list fails. `error` names each screen that was not set and why.
    void setDesktopImage(const QString &file, const QList<ScreenInfo> &screens, ApplyCompletion completion = {});
    // The same with one file per screen: screen i gets files[i], or files[0] when there are fewer.
    void setDesktopImages(const QStringList &files, const QList<ScreenInfo> &screens,
                          ApplyCompletion completion = {});
    // The file last handed to the desktop (a variant included); empty before the first apply.
    QString currentDesktopImageURL() const;

    // --- Re-applying -------------------------------------------------------------------------
    // After a notch option changed: every screen showing a file under the picture folder gets the
    // plain picture of that name again, as a variant or not by the options now in force.
    Q_INVOKABLE void applyNotchToCurrentWallpapers();
    // After the active workspace changed, with one picture for all screens: the main screen gets
    // the current picture again when it shows a file of another name.
    Q_INVOKABLE void syncMainScreenAfterSpaceChange();

    // --- Setting a photo ---------------------------------------------------------------------
    // Adds the photo to the library, publishes the progress, and applies its file to the chosen
    // screens (`forScreens` absent: isSetWallpaperForScreens decides), downloading it first with
    // a "PICK" reaction that names the screens' frames when the file is missing. GUI thread.
    void setDesktopImage(const PhotoPtr &photo, std::optional<bool> forScreens, Completion completion);
    Q_INVOKABLE void cancelSetDesktopImage();
    // Adds the photo to the default library; a photo of the auto-changing set becomes an ordinary
    // active one and is reported with a "PICK" reaction without screens.
    void addPickedPhotoToLibrary(const PhotoPtr &photo);

    // For good, the program being about to end without its database: the picture folder's watch
    // and import stop, the auto-changing cycle starts no change and takes one under way no
    // further, running downloads are cancelled and later ones fail at once, so that no file comes
    // into the picture folder that its record does not tell about.
    void stopWriters();

    // --- Downloads ---------------------------------------------------------------------------
    // One download with progress (see PictureDownload); the handle is the caller's to cancel.
    // With a photo id, the download is recorded as that photo's (OwnDownloads): from its start
    // no other file under the photo's name counts as its own, and the file it stores does; one
    // that another download of the photo stored meanwhile is its result too.
    QPointer<PictureDownload> downloadImage(const QUrl &url, const QString &destination,
                                            std::function<void(qint64, qint64)> progress,
                                            PictureDownload::Completion completion, const QString &photoId = {});
    // Downloads every address to the destination at the same position, all at once; one
    // completion with the results in the order the answers came. Not cancelled by the set's cancel.
    // `photoIds`, when given, name the photo of each position, recorded as above.
    void downloadAll(const QList<QUrl> &urls, const QStringList &destinations, BatchCompletion completion,
                     const QStringList &photoIds = {});

    // --- Library picture files ---------------------------------------------------------------
    void removePhotoFiles(const PhotoPtr &photo);
    // The photo's files, then the photo itself out of the default library (and the database).
    void deletePhotoFiles(const PhotoPtr &photo);
    void deletePhotos(const QStringList &ids);
    // Writes the photo's thumbnail again from its picture, on a worker thread; the completion
    // (GUI thread, exactly once) receives success or why not.
    void makeThumbnail(const PhotoPtr &photo, ThumbnailCompletion completion);

    // --- Auto-changing cycle (see RandomWallpaperCycle) ----------------------------------------
    // The heartbeat's step, also run on "DesktopImageShouldRefresh": starts a change when one is
    // due (strictly more than the interval since "desktopImageManager.lastRandomSetAt").
    void refresh() override;
    // One auto-changing change; the caller has set isRandomProgress, which the change clears
    // once the pictures have been handed to the desktop (or when no photo was found).
    void pickRandomPhotos();
    // On wake: an overdue change is moved to 180 s from now.
    void postponeOverdueRandomChange();
    // The auto-changing cycle has stored these (service) photos as photos of its new set: a running
    // set that put one of them into the library no longer takes it out when it ends early.
    void photosStoredByRandomChange(const QStringList &ids);
    // Seconds between two changes for the interval code in the settings.
    Q_INVOKABLE double randomWallpaperInterval() const;

    // --- Picture folder (see PictureFolderImport) ----------------------------------------------
    // Measures the picture folder and watches it; stopped and started again around a change of
    // folder. A stop without a running watch does nothing. A start also deletes the downloads
    // that photos deleted meanwhile left in the folder (their own files, see OwnDownloads::leftBehind).
    void startWatchingDesktopImageDirectory();
    void stopWatchingDesktopImageDirectory();
    // Imports every picture of the folder into the library; returns at once.
    Q_INVOKABLE void importDesktopImageDirectory();
    // Measures the folder again; sizeOfImages changes later.
    void updateSizeOfImages();

signals:
    void fractionCompletedChanged();
    void progressChanged();
    void isProgressChanged();
    void isRandomProgressChanged();
    void sizeOfImagesChanged();
    void photoChanged();
    void latestRandomPhotoIdsChanged();
    void randomPhotosChanged();

private:
    struct RunningSet
    {
        quint64 generation = 0;
        Completion completion;
        QPointer<PictureDownload> request;
        std::shared_ptr<std::atomic_bool> cancelled;
        QList<ScreenInfo> screens;
        QString file;
        // The photo this set stored in the library (it was no record before): taken out again
        // when the set ends without its picture applied.
        QString addedPhotoId;
        bool addedPhotoClaimed = false; // stored since by an auto-changing change as its own
        bool applied = false; // the picture is on the screens (the finish is showing)
        ServiceCall reaction; // its "PICK", cancelled with the set so that it holds up no later request
    };
    // Written by the applying workers, read on the GUI thread.
    class CurrentFile
    {
    public:
        void set(const QString &path)
        {
            QMutexLocker lock(&m_mutex);
            m_path = path;
        }
        QString get() const
        {
            QMutexLocker lock(&m_mutex);
            return m_path;
        }

    private:
        mutable QMutex m_mutex;
        QString m_path;
    };

    // PictureFolderWatch: the settings store stops and starts the watch around a folder change.
    void start() override { startWatchingDesktopImageDirectory(); }
    void stop() override { stopWatchingDesktopImageDirectory(); }

    void apply(const QStringList &files, const QList<ScreenInfo> &screens,
               std::shared_ptr<std::atomic_bool> cancelled, ApplyCompletion completion);
    bool isCurrent(quint64 generation) const { return m_running && m_running->generation == generation; }
    void downloadPickedPhoto(quint64 generation, const std::optional<Reaction> &reaction);
    void reportDownloadProgress(quint64 generation, qint64 received, qint64 total);
    void setDownloadedDesktopImage(quint64 generation, const Result<QString> &file);
    void applyForSet(quint64 generation, const QString &file);
    void finishSetDesktopImage(quint64 generation, bool ok);
    void failSet(quint64 generation, const QString &why);
    // Cancel or replace: stops its stages, its completion gets false. `closing`: the engine goes,
    // nothing is queued behind.
    void endRunningSet(bool closing = false);
    void dropAddedPhoto(const RunningSet &set, bool closing = false);
    PictureDownload::Ownership recordDownloads(const QHash<QString, QString> &photoIdByFile);
    void removeStrandedPicture(const QString &photoId, bool keepUnlessKnown = false);
    void removeLeftBehindDownloads();
    void setIsProgress(bool value);
    void setFractionCompleted(double value);
    void setProgress(const UnitProgress &value);
    void setPhoto(const PhotoPtr &photo);

    DesktopPicture *m_desktop;
    QPointer<Preferences> m_watchRegistrar;
    std::shared_ptr<CurrentFile> m_current;
    SerialQueue m_applies; // every hand-over to the desktop, one after another
    std::unique_ptr<DesktopLayoutFollower> m_layoutFollower; // queues onto m_applies
    DesktopImageApplier::MadeVariants m_madeVariants; // touched by the queued applies only
    std::optional<RunningSet> m_running;
    quint64 m_generation = 0;
    double m_fractionCompleted = 0.0;
    UnitProgress m_progress;
    bool m_isProgress = false;
    bool m_leftoversRemoved = false;
    bool m_writersStopped = false;
    PhotoPtr m_photo;
    std::unique_ptr<RandomWallpaperCycle> m_cycle;
    std::unique_ptr<PictureFolderImport> m_folderImport;
};
