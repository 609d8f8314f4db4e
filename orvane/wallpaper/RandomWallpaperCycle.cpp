#include "RandomWallpaperCycle.h"

#include "Clock.h"
#include "DesktopImageManager.h"
#include "DesktopPicture.h"
#include "Dispatch.h"
#include "Env.h"
#include "Library.h"
#include "Logging.h"
#include "Network.h"
#include "OwnDownloads.h"
#include "PictureDownload.h"
#include "PictureFolder.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "ScreenSource.h"
#include "ServicePhotoClaim.h"
#include "WebAddress.h"

#include <QFileInfo>
#include <QPointer>

namespace {

QStringList idsOf(const QList<PhotoPtr> &photos)
{
    QStringList ids;
    for (const PhotoPtr &photo : photos)
        ids << photo->id();
    return ids;
}

bool isStoredAndAlive(const PhotoPtr &photo)
{
    return photo && photo->isManaged() && !photo->isInvalidated();
}

} // namespace

RandomWallpaperCycle::RandomWallpaperCycle(DesktopImageManager *engine, DesktopPicture *desktop, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_desktop(desktop)
{
}

double RandomWallpaperCycle::intervalForCode(qint64 code)
{
    switch (code) {
    case 2:
        return 3600;
    case 3:
        return 10800;
    case 4:
        return 21600;
    case 5:
        return 604800;
    case 6:
        return 1800;
    default:
        return 86400; // code 1 and anything unknown: one day
    }
}

double RandomWallpaperCycle::randomWallpaperInterval()
{
    return intervalForCode(Preferences::shared()->randomWallpaperFrequency());
}

void RandomWallpaperCycle::setIsRandomProgress(bool value)
{
    if (m_isRandomProgress == value)
        return;
    m_isRandomProgress = value;
    emit isRandomProgressChanged();
}

// --- When a change is due --------------------------------------------------------------------------

void RandomWallpaperCycle::refresh()
{
    Preferences *prefs = Preferences::shared();
    if (!prefs->isRandomWallpaper() || m_isRandomProgress || m_stopped)
        return;
    const Clock *clock = Clock::shared();
    if (!clock->hasElapsedStrictly(prefs->lastRandomSetAt(), qint64(randomWallpaperInterval())))
        return;
    prefs->setLastRandomSetAt(clock->now());
    setIsRandomProgress(true);
    pickRandomPhotos();
}

void RandomWallpaperCycle::postponeOverdueRandomChange()
{
    Preferences *prefs = Preferences::shared();
    if (!prefs->isRandomWallpaper() || m_isRandomProgress)
        return;
    const Clock *clock = Clock::shared();
    const qint64 interval = qint64(randomWallpaperInterval());
    if (!clock->hasElapsedStrictly(prefs->lastRandomSetAt(), interval))
        return;
    prefs->setLastRandomSetAt(clock->now() - interval + wakePostponement);
}

// --- One change --------------------------------------------------------------------------------------

void RandomWallpaperCycle::stop()
{
    m_stopped = true;
}

void RandomWallpaperCycle::pickRandomPhotos()
{
    if (m_stopped)
        return;
    const Preferences *prefs = Preferences::shared();
    const QList<ScreenInfo> screens = DesktopImageManager::targetScreens(true);
    const qint64 count = prefs->isSetWallpaperForScreens() ? 1 : screens.size();
    if (prefs->isRandomWallpaperFromLocal()) {
        applyRandomPhotos(Library::defaultLibrary()->randomPhotos(int(count), m_latestRandomPhotoIds));
        return;
    }
    QPointer<RandomWallpaperCycle> self(this);
    Network::fetchRandomPhotos(0, m_latestRandomPhotoIds, count, Env::screenFrames(screens),
                               [self](const std::optional<QList<PhotoPtr>> &photos) {
                                   if (goesOn(self))
                                       self->mergeRandomResults(photos);
                               });
}

// A photo the user kept (or one still in the current set) keeps its kind when the new object
// overwrites its record; a photo never seen before waits as "pending" until it has been applied.
void RandomWallpaperCycle::mergeRandomResults(const std::optional<QList<PhotoPtr>> &photos)
{
    QList<PhotoPtr> merged;
    QStringList overwritten;
    RealmManager *realm = RealmManager::shared();
    for (const PhotoPtr &photo : photos.value_or(QList<PhotoPtr>())) {
        if (!photo || photo->id().isEmpty())
            continue;
        if (const std::optional<QString> why = ServicePhotoClaim::conflict(*photo)) {
            qCWarning(lcWallpaper).noquote() << "random photo skipped:" << *why;
            continue;
        }
        if (const PhotoPtr stored = realm->object<Photo>(photo->id())) {
            photo->setType(stored->type());
            overwritten << photo->id();
        } else {
            photo->setStatus(PhotoStatus::Pending);
        }
        merged << photo;
    }
    m_engine->photosStoredByRandomChange(overwritten);
    applyRandomPhotos(merged);
}

void RandomWallpaperCycle::applyRandomPhotos(const QList<PhotoPtr> &photos)
{
    if (photos.isEmpty()) {
        setIsRandomProgress(false); // nothing found: the pictures and the current set stay
        return;
    }
    const QStringList ids = idsOf(photos);
    // The set being replaced; it goes only once the new one is on the screens.
    QStringList previousIds;
    for (const PhotoPtr &stored : Photo::photosOfType(PhotoType::Random)) {
        if (!ids.contains(stored->id()))
            previousIds << stored->id();
    }
    m_randomPhotos = photos;
    emit randomPhotosChanged();
    // Stored before the ids are published: an observer of the ids (the strip) loads the records
    // at once and must find them.
    Library::defaultLibrary()->addPhotos(photos);
    m_latestRandomPhotoIds = ids;
    emit latestRandomPhotoIdsChanged();
    downloadRandomPhotos(photos, previousIds);
}

void RandomWallpaperCycle::downloadRandomPhotos(const QList<PhotoPtr> &photos, const QStringList &previousIds)
{
    QList<PhotoPtr> missing;
    for (const PhotoPtr &photo : photos) {
        const QUrl file = photo->localFileURL();
        if (file.isLocalFile() && !QFileInfo::exists(file.toLocalFile()))
            missing << photo;
    }
    if (missing.isEmpty()) {
        finishRandomChange(photos, previousIds);
        return;
    }
    QPointer<RandomWallpaperCycle> self(this);
    downloadMissingPhotos(missing, [self, photos, previousIds] {
        if (goesOn(self))
            self->finishRandomChange(photos, previousIds);
    });
}

// Every download is answered before the continuation runs; a failed one leaves its file missing,
// and the desktop then keeps that screen's picture.
void RandomWallpaperCycle::downloadMissingPhotos(const QList<PhotoPtr> &missing, Continuation continuation)
{
    QList<QUrl> sources;
    QStringList destinations;
    QStringList photoIds;
    for (const PhotoPtr &photo : missing) {
        if (photo->isInvalidated())
            continue; // deleted meanwhile
        const QString destination = photo->localFileURL().toLocalFile();
        if (destination.isEmpty())
            continue;
        if (photo->photoType() == PhotoType::Locally) {
            // The user's own picture has gone from the folder: its only source is that very file,
            // so it fails as a download does (nothing is copied into the folder).
            qCInfo(lcWallpaper).noquote() << "imported photo" << photo->id() << "has no picture file; skipped";
            PictureDownload::logFailedDownload(QUrl::fromLocalFile(destination));
            continue;
        }
        // Only a web address: a service answer must not make us copy a local file into the folder.
        const QUrl source = WebAddress::parse(photo->wpUrl());
        if (source.isEmpty())
            continue;
        sources << source;
        destinations << destination;
        photoIds << photo->id();
    }
    if (sources.isEmpty()) {
        Dispatch::main(this, std::move(continuation));
        return;
    }
    m_engine->downloadAll(
        sources, destinations, [continuation](const QList<Result<QString>> &) { continuation(); }, photoIds);
}

// Each photo with a file address gives the file of its screen, in order. A file that is not the
// photo's own (one that came under its name while its download ran, say) is not handed over:
// that screen keeps its picture, as after a failed download.
void RandomWallpaperCycle::finishRandomChange(const QList<PhotoPtr> &photos, const QStringList &previousIds)
{
    QStringList files;
    for (const PhotoPtr &photo : photos) {
        if (photo->isInvalidated()) {
            files << QString(); // deleted meanwhile: its screen keeps its picture
            continue;
        }
        const QUrl file = photo->localFileURL();
        if (!file.isLocalFile())
            continue;
        const bool usable = !QFileInfo::exists(file.toLocalFile()) || ServicePhotoClaim::mayShow(*photo);
        if (!usable)
            qCWarning(lcWallpaper).noquote() << "photo" << photo->id() << "not shown:" << file.toLocalFile()
                                             << "is not its download";
        files << (usable ? file.toLocalFile() : QString());
    }
    QPointer<RandomWallpaperCycle> self(this);
    m_engine->setDesktopImages(files, DesktopImageManager::targetScreens(true),
                               [self, photos, previousIds](bool, const QString &) {
                                   if (!goesOn(self))
                                       return;
                                   self->activatePendingPhotos(photos);
                                   self->retirePreviousSet(previousIds);
                               });
    setIsRandomProgress(false); // handed over: the next change may start while the desktop works
}

void RandomWallpaperCycle::activatePendingPhotos(const QList<PhotoPtr> &photos)
{
    for (const PhotoPtr &photo : photos) {
        // A record deleted meanwhile must not come back as a bare id with a status; one whose
        // download did not store its picture (failed, or found another file under its name)
        // stays pending until a later change retires it.
        if (isStoredAndAlive(photo) && photo->photoStatus() == PhotoStatus::Pending
            && ServicePhotoClaim::picture(*photo) == ServicePhotoClaim::Picture::Own)
            photo->upsertPhoto({{QStringLiteral("status"), toText(PhotoStatus::Active)}});
    }
    Library::defaultLibrary()->upsertLibrary({});
}

// Asks the desktop (off the GUI thread: some desktops answer over D-Bus or a socket) which files
// the screens show, then lets the previous set go.
void RandomWallpaperCycle::retirePreviousSet(const QStringList &previousIds)
{
    if (previousIds.isEmpty())
        return;
    QPointer<RandomWallpaperCycle> self(this);
    Dispatch::global([self, desktop = m_desktop, screens = ScreenSource::shared()->screens(), previousIds] {
        QStringList shown;
        for (const ScreenInfo &screen : screens) {
            if (const std::optional<QString> file = desktop->current(screen))
                shown << *file;
        }
        Dispatch::main([self, previousIds, shown] {
            if (goesOn(self))
                self->deleteUnshownPhotos(previousIds, shown);
        });
    });
}

void RandomWallpaperCycle::deleteUnshownPhotos(const QStringList &previousIds, const QStringList &shownFiles)
{
    const QString folder = Preferences::shared()->desktopImageDirectory();
    QStringList shownNames; // a notch-free variant keeps its picture's name
    for (const QString &file : shownFiles) {
        if (PictureFolder::contains(folder, file))
            shownNames << QFileInfo(file).fileName();
    }
    RealmManager *realm = RealmManager::shared();
    QStringList retired;
    for (const QString &id : previousIds) {
        if (m_latestRandomPhotoIds.contains(id))
            continue; // picked again by a later change
        const PhotoPtr photo = realm->object<Photo>(id);
        if (!photo || photo->photoType() != PhotoType::Random)
            continue; // gone already, or kept by the user meanwhile
        const QString name = QFileInfo(photo->localFileURL().toLocalFile()).fileName();
        if (!name.isEmpty() && shownNames.contains(name)) {
            qCInfo(lcWallpaper).noquote() << "photo" << id << "is still on a screen; kept until a later change";
            continue;
        }
        retired << id;
    }
    m_engine->deletePhotos(retired); // files, library entries and records in one go
}
