#include "DesktopImageManager.h"

#include "AppNotificationCenter.h"
#include "CurrentPictures.h"
#include "DesktopImageApplier.h"
#include "DesktopLayoutFollower.h"
#include "DesktopPicture.h"
#include "Dispatch.h"
#include "Env.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "LibraryPictureFiles.h"
#include "Logging.h"
#include "Network.h"
#include "OwnDownloads.h"
#include "PictureDownload.h"
#include "PictureFolder.h"
#include "PictureFolderImport.h"
#include "PictureFormats.h"
#include "Preferences.h"
#include "RandomWallpaperCycle.h"
#include "RealmManager.h"
#include "ScreenSource.h"
#include "ServicePhotoClaim.h"
#include "Shared.h"
#include "WebAddress.h"

#include <QFileInfo>
#include <QJSEngine>

namespace {

DesktopImageApplier::Options notchOptions()
{
    const Preferences *prefs = Preferences::shared();
    return {prefs->isMakeTheNotchDisappear(), prefs->isEnableOnMacBookScreenOnly(),
            prefs->desktopImageNotchDirectory()};
}

QVariantMap valuesOf(const PhotoPtr &photo)
{
    QVariantMap values;
    if (!photo)
        return values;
    for (const RecordSchema::Field &field : Photo::schema().fields)
        values.insert(field.name, photo->value(field.name));
    return values;
}

// Both callers hear the one outcome, the earlier first.
DesktopImageManager::Completion joined(DesktopImageManager::Completion first, DesktopImageManager::Completion then)
{
    if (!first)
        return then;
    if (!then)
        return first;
    return [first = std::move(first), then = std::move(then)](bool ok) {
        first(ok);
        then(ok);
    };
}

void logErrors(const char *what, const QStringList &errors)
{
    for (const QString &error : errors)
        qCWarning(lcWallpaper).noquote() << what << "-" << error;
}

} // namespace

DesktopImageManager *DesktopImageManager::shared()
{
    return Shared<DesktopImageManager>::instance(
        [] { return std::make_unique<DesktopImageManager>(DesktopPicture::shared()); });
}

DesktopImageManager *DesktopImageManager::create(QQmlEngine *, QJSEngine *)
{
    DesktopImageManager *manager = shared();
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

DesktopImageManager::DesktopImageManager(DesktopPicture *desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_watchRegistrar(Preferences::shared())
    , m_current(std::make_shared<CurrentFile>())
    , m_layoutFollower(std::make_unique<DesktopLayoutFollower>(ScreenSource::shared(), desktop, m_applies))
    , m_madeVariants(std::make_shared<QHash<QString, DesktopImageApplier::MadeVariant>>())
    , m_cycle(std::make_unique<RandomWallpaperCycle>(this, desktop))
    , m_folderImport(std::make_unique<PictureFolderImport>(this))
{
    connect(m_cycle.get(), &RandomWallpaperCycle::isRandomProgressChanged, this,
            &DesktopImageManager::isRandomProgressChanged);
    connect(m_cycle.get(), &RandomWallpaperCycle::latestRandomPhotoIdsChanged, this,
            &DesktopImageManager::latestRandomPhotoIdsChanged);
    connect(m_cycle.get(), &RandomWallpaperCycle::randomPhotosChanged, this, &DesktopImageManager::randomPhotosChanged);
    connect(m_folderImport.get(), &PictureFolderImport::sizeOfImagesChanged, this,
            &DesktopImageManager::sizeOfImagesChanged);
    AppNotificationCenter::shared()->observe(QString::fromLatin1(NotificationName::DesktopImageShouldRefresh), this,
                                             [this](const QVariantMap &) { refresh(); });
    m_watchRegistrar->setPictureFolderWatch(this);
}

DesktopImageManager::~DesktopImageManager()
{
    if (m_watchRegistrar)
        m_watchRegistrar->setPictureFolderWatch(nullptr);
    endRunningSet(true);
}

// --- Published state ---------------------------------------------------------------------------

QStringList DesktopImageManager::imageExtensions() const
{
    return PictureFormats::imageExtensions();
}

bool DesktopImageManager::isRandomProgress() const
{
    return m_cycle->isRandomProgress();
}

void DesktopImageManager::setIsRandomProgress(bool value)
{
    m_cycle->setIsRandomProgress(value);
}

QStringList DesktopImageManager::latestRandomPhotoIds() const
{
    return m_cycle->latestRandomPhotoIds();
}

QList<PhotoPtr> DesktopImageManager::randomPhotos() const
{
    return m_cycle->randomPhotos();
}

double DesktopImageManager::sizeOfImages() const
{
    return m_folderImport->sizeOfImages();
}

void DesktopImageManager::setIsProgress(bool value)
{
    if (m_isProgress == value)
        return;
    m_isProgress = value;
    emit isProgressChanged();
}

void DesktopImageManager::setFractionCompleted(double value)
{
    if (qFuzzyCompare(m_fractionCompleted + 1.0, value + 1.0))
        return;
    m_fractionCompleted = value;
    emit fractionCompletedChanged();
}

void DesktopImageManager::setProgress(const UnitProgress &value)
{
    if (m_progress == value)
        return;
    m_progress = value;
    emit progressChanged();
}

void DesktopImageManager::setPhoto(const PhotoPtr &photo)
{
    m_photo = photo;
    emit photoChanged();
}

QVariantMap DesktopImageManager::photoValues() const
{
    return valuesOf(m_photo);
}

QVariantList DesktopImageManager::randomPhotoValues() const
{
    QVariantList values;
    for (const PhotoPtr &photo : m_cycle->randomPhotos())
        values << valuesOf(photo);
    return values;
}

// --- Applying pictures ---------------------------------------------------------------------------

QList<ScreenInfo> DesktopImageManager::targetScreens(std::optional<bool> all)
{
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    if (all.value_or(true) || screens.isEmpty())
        return screens;
    for (const ScreenInfo &screen : screens) {
        if (screen.isMain)
            return {screen};
    }
    return {screens.first()};
}

void DesktopImageManager::setDesktopImage(const QString &file, const QList<ScreenInfo> &screens,
                                          ApplyCompletion completion)
{
    apply({file}, screens, nullptr, std::move(completion));
}

void DesktopImageManager::setDesktopImages(const QStringList &files, const QList<ScreenInfo> &screens,
                                           ApplyCompletion completion)
{
    apply(files, screens, nullptr, std::move(completion));
}

void DesktopImageManager::apply(const QStringList &files, const QList<ScreenInfo> &screens,
                                std::shared_ptr<std::atomic_bool> cancelled, ApplyCompletion completion)
{
    QPointer<DesktopImageManager> self(this);
    m_applies.async([self, desktop = m_desktop, options = notchOptions(), files, screens, cancelled,
                     current = m_current, made = m_madeVariants, completion = std::move(completion)] {
        DesktopImageApplier applier(desktop, options, [current](const QString &file) { current->set(file); }, cancelled,
                                    made);
        const DesktopImageApplier::Outcome result = applier.apply(screens, files);
        // Back through the application object: the guarded pointer is read on the GUI thread only.
        Dispatch::main([self, result, completion] {
            logErrors("desktop picture not applied", result.errors);
            if (self && completion)
                completion(result.ok, result.errors.join(QStringLiteral("; ")));
        });
    });
}

QString DesktopImageManager::currentDesktopImageURL() const
{
    return m_current->get();
}

// --- Re-applying ---------------------------------------------------------------------------------

void DesktopImageManager::applyNotchToCurrentWallpapers()
{
    const QString folder = Preferences::shared()->desktopImageDirectory();
    if (folder.isEmpty())
        return;
    m_applies.async([desktop = m_desktop, options = notchOptions(), folder, screens = ScreenSource::shared()->screens(),
                     current = m_current, made = m_madeVariants] {
        DesktopImageApplier applier(desktop, options, [current](const QString &file) { current->set(file); }, {}, made);
        logErrors("desktop picture not re-applied", CurrentPictures::reapplyUnderFolder(desktop, folder, screens, applier));
    });
}

void DesktopImageManager::syncMainScreenAfterSpaceChange()
{
    if (!Preferences::shared()->isSetWallpaperForScreens())
        return;
    const QString current = currentDesktopImageURL();
    if (current.isEmpty())
        return;
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    const auto main = std::find_if(screens.cbegin(), screens.cend(), [](const ScreenInfo &s) { return s.isMain; });
    if (main == screens.cend())
        return;
    m_applies.async([desktop = m_desktop, screen = *main, current] {
        if (const Result<void> set = CurrentPictures::restoreOnMainScreen(desktop, screen, current); !set)
            qCInfo(lcWallpaper).noquote() << "workspace picture not set on" << screen.id << "-" << set.error();
    });
}

// --- Setting a photo ------------------------------------------------------------------------------

void DesktopImageManager::setDesktopImage(const PhotoPtr &photo, std::optional<bool> forScreens, Completion completion)
{
    const auto answer = [&completion](bool ok) {
        if (completion)
            completion(ok);
    };
    PhotoPtr work = !photo ? nullptr : photo->isManaged() ? photo : photo->unmanagedCopy();
    if (!work) {
        qCWarning(lcWallpaper) << "a photo without an id cannot be set";
        answer(false);
        return;
    }
    if (const std::optional<QString> why = ServicePhotoClaim::conflict(*photo)) {
        qCWarning(lcWallpaper).noquote() << "photo not set:" << *why;
        answer(false);
        return;
    }
    if (m_running) {
        if (m_photo && m_photo->id() == work->id()) {
            // The caller's card shows the set running until it ends, and then how it ended.
            qCDebug(lcWallpaper) << "photo" << work->id() << "is being set already; its outcome answers this call too";
            m_running->completion = joined(std::move(m_running->completion), std::move(completion));
            return;
        }
        endRunningSet();
    }
    const bool wasStored = RealmManager::shared()->object<Photo>(work->id()) != nullptr;
    addPickedPhotoToLibrary(work);
    setPhoto(work);
    const quint64 generation = ++m_generation;
    m_running = RunningSet{generation, std::move(completion), {}, std::make_shared<std::atomic_bool>(false),
                           {}, {}, {}, false, {}};
    if (!wasStored)
        m_running->addedPhotoId = work->id();
    setIsProgress(true);
    setProgress({m_progress.totalUnitCount, 0});
    setFractionCompleted(0.0);

    m_running->screens = targetScreens(forScreens.value_or(Preferences::shared()->isSetWallpaperForScreens()));
    const QUrl file = work->localFileURL();
    if (!file.isLocalFile()) {
        failSet(generation, QStringLiteral("photo %1 names no file").arg(work->id()));
        return;
    }
    m_running->file = file.toLocalFile();
    if (QFileInfo::exists(m_running->file)) {
        applyForSet(generation, m_running->file);
        return;
    }
    // From here a file that comes under its name is not its own until its download stores one.
    if (work->photoType() != PhotoType::Locally)
        OwnDownloads::began(work->id());
    QPointer<DesktopImageManager> self(this);
    m_running->reaction = Network::createReaction(
        0, work, ReactionType::Pick, Env::screenFrames(m_running->screens),
        [self, generation](const std::optional<Reaction> &reaction) {
            if (self)
                self->downloadPickedPhoto(generation, reaction);
        });
}

void DesktopImageManager::downloadPickedPhoto(quint64 generation, const std::optional<Reaction> &reaction)
{
    if (!isCurrent(generation))
        return; // cancelled or replaced while the reaction was on its way
    const QUrl url = WebAddress::parse(reaction ? reaction->photoUrl : QString());
    if (url.isEmpty()) {
        failSet(generation, reaction ? QStringLiteral("the reaction gave no usable picture address")
                                     : QStringLiteral("the reaction was not answered"));
        return;
    }
    const QFileInfo there(m_running->file);
    if (there.exists() || there.isSymLink()) {
        // It came while the reaction was on its way: used only when this photo's download stored it.
        if (OwnDownloads::of(m_photo->id(), m_running->file) == OwnDownloads::Verdict::Ours) {
            applyForSet(generation, m_running->file);
            return;
        }
        failSet(generation, QStringLiteral("%1 came into the picture folder meanwhile and is not this photo's download; "
                                           "it stays").arg(there.fileName()));
        return;
    }
    QPointer<DesktopImageManager> self(this);
    m_running->request = downloadImage(
        url, m_running->file,
        [self, generation](qint64 received, qint64 total) {
            if (self)
                self->reportDownloadProgress(generation, received, total);
        },
        [self, generation](const Result<QString> &file) {
            if (self)
                self->setDownloadedDesktopImage(generation, file);
        },
        m_photo->id());
}

void DesktopImageManager::reportDownloadProgress(quint64 generation, qint64 received, qint64 total)
{
    if (!isCurrent(generation))
        return;
    setProgress({total, received});
    if (total > 0)
        setFractionCompleted(std::clamp(double(received) / double(total), 0.0, 1.0));
}

void DesktopImageManager::setDownloadedDesktopImage(quint64 generation, const Result<QString> &file)
{
    if (!isCurrent(generation))
        return;
    if (!file) {
        failSet(generation, QStringLiteral("the picture was not downloaded"));
        return;
    }
    applyForSet(generation, *file);
}

void DesktopImageManager::applyForSet(quint64 generation, const QString &file)
{
    QPointer<DesktopImageManager> self(this);
    apply({file}, m_running->screens, m_running->cancelled, [self, generation](bool ok, const QString &) {
        if (self)
            self->finishSetDesktopImage(generation, ok);
    });
}

void DesktopImageManager::finishSetDesktopImage(quint64 generation, bool ok)
{
    if (!isCurrent(generation))
        return;
    m_running->applied = m_running->applied || ok;
    setProgress({m_progress.totalUnitCount, m_progress.totalUnitCount});
    setFractionCompleted(1.0);
    Dispatch::after(finishDelayMs, this, [this, generation, ok] {
        if (!isCurrent(generation))
            return; // cancelled while the full bar showed: its completion has been called
        const Completion completion = std::move(m_running->completion);
        m_running.reset();
        setIsProgress(false);
        if (completion)
            completion(ok);
    });
}

void DesktopImageManager::failSet(quint64 generation, const QString &why)
{
    if (!isCurrent(generation))
        return;
    qCWarning(lcWallpaper).noquote() << "setting the photo failed:" << why;
    const RunningSet set = std::move(*m_running);
    const Completion completion = set.completion;
    m_running.reset();
    dropAddedPhoto(set);
    setIsProgress(false);
    if (completion)
        completion(false);
}

void DesktopImageManager::endRunningSet(bool closing)
{
    if (!m_running)
        return;
    RunningSet set = std::move(*m_running);
    m_running.reset();
    *set.cancelled = true; // an apply under way stops before its next screen
    set.reaction.cancel(); // its answer finds no current set
    if (set.request)
        set.request->cancel(); // its answer finds no current set
    dropAddedPhoto(set, closing);
    if (set.completion)
        set.completion(false);
}

void DesktopImageManager::dropAddedPhoto(const RunningSet &set, bool closing)
{
    if (set.addedPhotoId.isEmpty() || set.applied)
        return;
    if (set.addedPhotoClaimed) {
        // The auto-changing set holds the photo now: it stays, with the picture that change
        // downloads, as a photo of that set (retired with it), not as one the user kept.
        RealmManager *realm = RealmManager::shared();
        if (const PhotoPtr stored = realm->object<Photo>(set.addedPhotoId); stored && stored->photoType() != PhotoType::Random)
            realm->write([&] { stored->setType(toText(PhotoType::Random)); });
        return;
    }
    if (!Library::defaultLibrary()->removePhoto(set.addedPhotoId)) {
        qCWarning(lcWallpaper) << "the photo of a set that ended early stays in the library:" << set.addedPhotoId;
        return;
    }
    // What its download stored goes with it. When the engine closes, nothing more is queued: the
    // file stays recorded as the photo's own, and goes at the next start as a download left
    // behind (unless a screen shows it then).
    if (!closing)
        removeStrandedPicture(set.addedPhotoId);
}

// Once the applies queued before have run (a cancelled one stops at its next screen), the picture
// of a photo that left the library goes, with its variants, unless a screen shows it: then it
// stays recorded as the photo's own, for a later set of the photo to take. A photo set again
// meanwhile keeps it. A shown file counts by where it lies, whatever path to the picture folder the
// desktop was given. With `keepUnlessKnown` the picture also stays while what a screen shows is
// unknown (a desktop that cannot be asked knows only what this run set): it is looked at again
// when the folder is next made current.
void DesktopImageManager::removeStrandedPicture(const QString &photoId, bool keepUnlessKnown)
{
    QPointer<DesktopImageManager> self(this);
    m_applies.async([self, desktop = m_desktop, screens = ScreenSource::shared()->screens(),
                     folder = Preferences::shared()->desktopImageDirectory(), photoId, keepUnlessKnown] {
        const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
        const bool asksDesktop = desktop->capabilities().testFlag(DesktopPicture::Capability::ReadBack);
        QStringList shownNames; // a notch-free variant keeps its picture's name
        bool unknown = false;
        for (const ScreenInfo &screen : screens) {
            const std::optional<QString> file = desktop->current(screen);
            if (!file) {
                unknown = unknown || !asksDesktop;
                continue;
            }
            if (PictureFolder::contains(folder, *file)
                || (!resolvedFolder.isEmpty() && PictureFolder::contains(resolvedFolder, QFileInfo(*file).canonicalFilePath())))
                shownNames << QFileInfo(*file).fileName();
        }
        Dispatch::main([self, photoId, shownNames, keepUnlessKnown, unknown] {
            if (!self || RealmManager::shared()->object<Photo>(photoId))
                return;
            if (keepUnlessKnown && unknown)
                return;
            const PhotoPtr gone = Photo::make({.id = photoId});
            if (!shownNames.contains(QFileInfo(gone->localFileURL().toLocalFile()).fileName()))
                LibraryPictureFiles::remove(*gone);
            OwnDownloads::forgetUnneeded({photoId});
        });
    });
}

void DesktopImageManager::cancelSetDesktopImage()
{
    endRunningSet();
    setIsProgress(false);
}

void DesktopImageManager::addPickedPhotoToLibrary(const PhotoPtr &photo)
{
    if (!photo)
        return;
    Library::defaultLibrary()->addPhoto(photo);
    if (photo->photoType() != PhotoType::Random)
        return;
    RealmManager *realm = RealmManager::shared();
    if (const PhotoPtr stored = realm->object<Photo>(photo->id())) {
        realm->write([&] {
            stored->setType(QString());
            stored->setStatus(PhotoStatus::Active);
        });
    }
    Network::createReaction(0, photo, ReactionType::Pick, std::nullopt, [](const std::optional<Reaction> &) {});
}

void DesktopImageManager::photosStoredByRandomChange(const QStringList &ids)
{
    if (m_running && !m_running->addedPhotoId.isEmpty() && ids.contains(m_running->addedPhotoId))
        m_running->addedPhotoClaimed = true;
}

void DesktopImageManager::stopWriters()
{
    m_writersStopped = true;
    m_folderImport->stop();
    m_cycle->stop();
    PictureDownload::cancelAll(Network::shared()->http());
}

// --- Downloads -----------------------------------------------------------------------------------

QPointer<PictureDownload> DesktopImageManager::downloadImage(const QUrl &url, const QString &destination,
                                                             std::function<void(qint64, qint64)> progress,
                                                             PictureDownload::Completion completion,
                                                             const QString &photoId)
{
    if (m_writersStopped) {
        Dispatch::main(this, [completion] { completion(Failure{QStringLiteral("downloads have stopped")}); });
        return {};
    }
    return PictureDownload::start(Network::shared()->http(), url, destination, std::move(progress),
                                  std::move(completion), recordDownloads({{destination, photoId}}));
}

void DesktopImageManager::downloadAll(const QList<QUrl> &urls, const QStringList &destinations,
                                      BatchCompletion completion, const QStringList &photoIds)
{
    if (m_writersStopped) {
        Dispatch::main(this, [completion, count = std::min(urls.size(), destinations.size())] {
            completion(QList<Result<QString>>(count, Failure{QStringLiteral("downloads have stopped")}));
        });
        return;
    }
    QHash<QString, QString> photoIdByFile;
    for (qsizetype i = 0; i < std::min(destinations.size(), photoIds.size()); ++i)
        photoIdByFile.insert(destinations.at(i), photoIds.at(i));
    PictureDownload::startAll(Network::shared()->http(), urls, destinations, std::move(completion),
                              recordDownloads(photoIdByFile));
}

// Marks the photos' downloads as begun, and records each file stored as its photo's own. A file
// that comes after its photo left the library (its set ended) goes again. A file that another
// download of the same photo stored while this one ran is the photo's picture all the same.
PictureDownload::Ownership DesktopImageManager::recordDownloads(const QHash<QString, QString> &photoIdByFile)
{
    QHash<QString, QString> recorded;
    for (auto it = photoIdByFile.cbegin(); it != photoIdByFile.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        OwnDownloads::began(it.value());
        recorded.insert(it.key(), it.value());
    }
    if (recorded.isEmpty())
        return {};
    QPointer<DesktopImageManager> self(this);
    return {
        [self, recorded](const QString &file, const FileIdentity &identity) {
            const QString photoId = recorded.value(file);
            if (photoId.isEmpty())
                return;
            OwnDownloads::stored(photoId, file, identity);
            if (self && !RealmManager::shared()->object<Photo>(photoId))
                self->removeStrandedPicture(photoId);
        },
        [recorded](const QString &file) {
            const QString photoId = recorded.value(file);
            return !photoId.isEmpty() && OwnDownloads::of(photoId, file) == OwnDownloads::Verdict::Ours;
        },
    };
}

// --- Library picture files -----------------------------------------------------------------------

void DesktopImageManager::removePhotoFiles(const PhotoPtr &photo)
{
    if (photo)
        LibraryPictureFiles::remove(*photo);
}

void DesktopImageManager::deletePhotoFiles(const PhotoPtr &photo)
{
    if (!photo)
        return;
    const QString id = photo->id();
    LibraryPictureFiles::remove(*photo);
    Library::defaultLibrary()->removePhoto(id);
    OwnDownloads::forgetUnneeded({id});
}

void DesktopImageManager::deletePhotos(const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    for (const PhotoPtr &photo : Photo::photosWithIds(ids))
        LibraryPictureFiles::remove(*photo);
    Library::defaultLibrary()->removePhotos(ids);
    OwnDownloads::forgetUnneeded(ids);
}

void DesktopImageManager::makeThumbnail(const PhotoPtr &photo, ThumbnailCompletion completion)
{
    const bool stored = photo && photo->isManaged();
    const QString from = stored ? photo->localFileURL().toLocalFile() : QString();
    const QString to = stored ? photo->localThumbFileURL().toLocalFile() : QString();
    const std::optional<QSizeF> size = stored ? photo->cardSize() : std::nullopt;
    if (from.isEmpty() || to.isEmpty() || !size) {
        // Answered all the same, so that a waiting card stops waiting.
        Dispatch::main(this, [completion] { completion(Failure{QStringLiteral("the photo has no thumbnail to make")}); });
        return;
    }
    QPointer<DesktopImageManager> self(this);
    Dispatch::global([self, from, to, size = *size, completion] {
        const Result<void> made = ImageFileManager::makeThumbnail(from, to, size, 2.0);
        Dispatch::main([self, made, completion] {
            if (self)
                completion(made);
        });
    });
}

// --- Auto-changing cycle and picture folder --------------------------------------------------------

void DesktopImageManager::refresh()
{
    m_cycle->refresh();
}

void DesktopImageManager::pickRandomPhotos()
{
    m_cycle->pickRandomPhotos();
}

void DesktopImageManager::postponeOverdueRandomChange()
{
    m_cycle->postponeOverdueRandomChange();
}

double DesktopImageManager::randomWallpaperInterval() const
{
    return RandomWallpaperCycle::randomWallpaperInterval();
}

void DesktopImageManager::startWatchingDesktopImageDirectory()
{
    // At launch, before this run downloads anything: a run killed mid-download left its partial
    // file in the folder.
    if (!m_leftoversRemoved) {
        m_leftoversRemoved = true;
        PictureDownload::removeLeftovers(Preferences::shared()->desktopImageDirectory());
    }
    removeLeftBehindDownloads();
    m_folderImport->startWatching();
}

// The folder is current again (chosen again, or in force at start-up): a photo deleted while
// another folder was in force, or while this one was away, left its own download here. It goes
// now as it would have gone with the photo: only a file its download stored and nothing changed
// since, and not while a screen shows it or might (a desktop that cannot be asked does not know
// after a restart; the file is looked at again when the folder is next made current).
void DesktopImageManager::removeLeftBehindDownloads()
{
    if (m_writersStopped)
        return;
    for (const QString &photoId : OwnDownloads::leftBehind(Preferences::shared()->desktopImageDirectory()))
        removeStrandedPicture(photoId, true);
}

void DesktopImageManager::stopWatchingDesktopImageDirectory()
{
    m_folderImport->stopWatching();
}

void DesktopImageManager::importDesktopImageDirectory()
{
    m_folderImport->importDesktopImageDirectory();
}

void DesktopImageManager::updateSizeOfImages()
{
    m_folderImport->updateSizeOfImages();
}
