#include "PictureFolderImport.h"

#include "Clock.h"
#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "FileManager.h"
#include "Library.h"
#include "Logging.h"
#include "OwnFileChanges.h"
#include "Photo.h"
#include "PictureFileCheck.h"
#include "PictureFormats.h"
#include "PictureReadStamp.h"
#include "PictureSizeLimit.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "ServicePhotoClaim.h"
#include "UID.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

QString pictureFolder()
{
    const QString folder = Preferences::shared()->desktopImageDirectory();
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

// Gone means nothing at all at the path (a dangling link is still the user's item).
bool isGone(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

// The picture names directly in the folder, sorted (Linux listings come in no fixed order), or
// nothing when the folder cannot be listed. Off the GUI thread.
std::optional<QStringList> listPictures(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (PictureFormats::isPictureName(name))
            names << name;
    }
    return names;
}

// Closed after writing, or moved in whole.
constexpr quint32 completeFlags = FileEventFlags::ItemModified | FileEventFlags::ItemRenamed;
// Events were lost, or the folder itself went or came back: only a new look tells what is there.
constexpr quint32 rescanFlags = FileEventFlags::MustScanSubDirs | FileEventFlags::RootChanged;

QString listNotation(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << u'"' + id + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

PictureFolderImport::PictureFolderImport(DesktopImageManager *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

void PictureFolderImport::setSizeOfImages(double value)
{
    if (m_sizeOfImages == value)
        return;
    m_sizeOfImages = value;
    emit sizeOfImagesChanged();
}

void PictureFolderImport::updateSizeOfImages()
{
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
    QPointer<PictureFolderImport> self(this);
    Dispatch::global([self, folder] {
        const std::optional<quint64> bytes = FileManager::allocatedSizeOfDirectory(folder);
        if (!bytes)
            return;
        Dispatch::main([self, megabytes = double(*bytes) / 1000 / 1000] {
            if (self)
                self->setSizeOfImages(megabytes);
        });
    });
}

// --- Watching ------------------------------------------------------------------------------------

void PictureFolderImport::startWatching()
{
    const QString folder = pictureFolder();
    if (folder.isEmpty() || m_stopped)
        return;
    const bool importing = Preferences::shared()->isImportImageFromDesktopImageDirectory();
    updateSizeOfImages();
    m_watcherId = m_watcher.watch(QUrl::fromLocalFile(folder),
                                  FileSystemWatcher::watchRoot | FileSystemWatcher::fileEvents
                                      | FileSystemWatcher::directItemsOnly,
                                  0, [this, importing](const QList<FileSystemWatcher::Event> &events) {
                                      scheduleDirectoryEvents(events, importing);
                                  });
    qCDebug(lcWallpaper).noquote() << "start watch" << folder;
}

void PictureFolderImport::stopWatching()
{
    if (!m_watcherId)
        return;
    qCDebug(lcWallpaper).noquote() << "stop watch" << m_watcherId->toString(QUuid::WithoutBraces).toUpper();
    m_watcher.unwatch(*m_watcherId);
    for (const QString &name : m_settling.keys())
        stopSettling(name);
}

void PictureFolderImport::stop()
{
    m_stopped = true;
    stopWatching();
    m_importQueue.clear();
}

void PictureFolderImport::scheduleDirectoryEvents(const QList<FileSystemWatcher::Event> &events, bool importing)
{
    remakeSubfoldersWhenBack(events);
    Dispatch::after(batchDelayMs, this, [this, events, importing] { handleDesktopImageDirectoryEvents(events, importing); });
}

// A folder deleted and made again has no ".thumb" and ".notch": they are made as soon as it is
// seen back, before a thumbnail or a notch-free variant is written into them.
void PictureFolderImport::remakeSubfoldersWhenBack(const QList<FileSystemWatcher::Event> &events)
{
    const QString folder = pictureFolder();
    const bool back = std::any_of(events.cbegin(), events.cend(), [&](const FileSystemWatcher::Event &e) {
        return e.flags.intersects(rescanFlags) && QDir::cleanPath(e.url.toLocalFile()) == folder;
    });
    if (back && QFileInfo(folder).isDir())
        Preferences::shared()->remakeDesktopImageSubdirectories();
}

// Whether the file is there when the batch is handled decides between removal and import; the
// events say whether a present file is complete yet.
void PictureFolderImport::handleDesktopImageDirectoryEvents(const QList<FileSystemWatcher::Event> &events,
                                                            bool importing)
{
    if (m_stopped)
        return;
    updateSizeOfImages();
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
    const bool rescan = std::any_of(events.cbegin(), events.cend(),
                                    [](const FileSystemWatcher::Event &e) { return e.flags.intersects(rescanFlags); });
    if (rescan) {
        qCInfo(lcWallpaper) << "the picture folder's events were lost or it was replaced: looking at it again";
        rescanDesktopImageDirectory(importing);
    }
    QStringList gone;
    QStringList removeIds;
    for (const FileSystemWatcher::Event &event : events) {
        QString path = event.url.toLocalFile();
        if (path.endsWith(u'/'))
            path.chop(1); // a folder's address
        const QFileInfo item(path);
        if (QDir::cleanPath(item.path()) != folder)
            continue; // in a subfolder (".thumb", ".notch", the user's own), or the folder itself
        const QString name = item.fileName();
        if (!PictureFormats::isPictureName(name))
            continue;
        if (isGone(path)) {
            stopSettling(name);
            gone << name;
            removeIds << UID::md5Hex(name);
            continue;
        }
        if (!item.isFile())
            continue;
        const bool known = !Photo::photosWithIds({UID::md5Hex(name)}).isEmpty();
        if (event.flags.intersects(completeFlags)) {
            stopSettling(name);
            if (known)
                Dispatch::main(this, [this, name] { refreshDesktopImage(name); });
            else if (importing)
                Dispatch::main(this, [this, name] { importAddedFile(name); });
        } else if (importing && !known) {
            settle(name); // still being written, or made without a write (a link)
        }
    }
    qCDebug(lcWallpaper).noquote() << "removeIds" << listNotation(removeIds);
    if (!gone.isEmpty())
        Dispatch::main(this, [this, gone] { removeGonePictures(gone); });
}

void PictureFolderImport::settle(const QString &name)
{
    const QFileInfo file(QDir(pictureFolder()).filePath(name));
    Settling &settling = m_settling[name];
    settling.size = file.size();
    settling.modifiedMs = file.lastModified().toMSecsSinceEpoch();
    if (settling.timer)
        Scheduler::shared()->cancel(settling.timer);
    settling.timer = Dispatch::after(settleMs, this, [this, name] { checkSettled(name); });
}

void PictureFolderImport::checkSettled(const QString &name)
{
    const auto it = m_settling.find(name);
    if (it == m_settling.end())
        return;
    it->timer = 0;
    const QFileInfo file(QDir(pictureFolder()).filePath(name));
    if (!file.isFile()) {
        m_settling.erase(it);
        return;
    }
    if (file.size() != it->size || file.lastModified().toMSecsSinceEpoch() != it->modifiedMs) {
        settle(name); // still growing: another spell
        return;
    }
    m_settling.erase(it);
    importAddedFile(name, true);
}

void PictureFolderImport::stopSettling(const QString &name)
{
    const Settling settling = m_settling.take(name);
    if (settling.timer)
        Scheduler::shared()->cancel(settling.timer);
}

void PictureFolderImport::refreshDesktopImage(const QString &name)
{
    startRefresh(name, false);
}

void PictureFolderImport::startRefresh(const QString &name, bool reread)
{
    const QString folder = pictureFolder();
    if (folder.isEmpty() || m_stopped)
        return;
    const PhotoPtr stored = RealmManager::shared()->object<Photo>(UID::md5Hex(name));
    if (!stored || stored->photoType() != PhotoType::Locally)
        return;
    // Its header is read on a worker, as the import reads it. Reads of one picture may end in
    // any order: only the newest one lands.
    const quint64 serial = ++m_lastRefresh;
    m_refreshes.insert(name, serial);
    QPointer<PictureFolderImport> self(this);
    Dispatch::global([self, check = PictureFileCheck::shared(), name, serial, reread, path = QDir(folder).filePath(name)] {
        const PictureReadStamp stamp = PictureReadStamp::take(path);
        const std::optional<QSizeF> size = check->pixelSize(path);
        Dispatch::main([self, name, serial, size, stamp, reread] {
            if (self)
                self->refreshDesktopImage(name, serial, size, stamp, reread);
        });
    });
}

void PictureFolderImport::refreshDesktopImage(const QString &name, quint64 serial, const std::optional<QSizeF> &size,
                                              const PictureReadStamp &stamp, bool reread)
{
    const auto newest = m_refreshes.constFind(name);
    if (newest == m_refreshes.cend() || *newest != serial)
        return; // a newer read of the picture has started
    m_refreshes.erase(newest);
    if (m_stopped || pictureFolder().isEmpty())
        return;
    // A file gone is the watch's to remove; one still being written is refreshed again when its
    // writer closes it.
    if (!readStillHolds(name, stamp, reread, [this, name] { startRefresh(name, true); }, [] {}, [] {}))
        return;
    RealmManager *realm = RealmManager::shared();
    const PhotoPtr stored = realm->object<Photo>(UID::md5Hex(name));
    if (!stored || stored->photoType() != PhotoType::Locally)
        return;
    if (!size) {
        qCInfo(lcWallpaper).noquote() << "the picture was replaced by a file that does not decode; kept as it was:" << name;
        return;
    }
    QString tooLarge;
    if (!PictureSizeLimit::allows(size->toSize(), &tooLarge)) {
        qCInfo(lcWallpaper).noquote() << "the picture was replaced by one too large; kept as it was:" << name << "-"
                                      << tooLarge;
        return;
    }
    if (stored->width() != qint64(size->width()) || stored->height() != qint64(size->height())) {
        if (!realm->write([&] {
                stored->setWidth(qint64(size->width()));
                stored->setHeight(qint64(size->height()));
            }))
            qCWarning(lcWallpaper).noquote() << "the size of the replaced picture was not stored:" << name;
    }
    if (!stored->cardSize()) {
        // Narrower than a card now: the old thumbnail shows another picture.
        const QString thumbnail = stored->localThumbFileURL().toLocalFile();
        OwnFileChanges::Scope own({thumbnail});
        QFile::remove(thumbnail);
        return;
    }
    m_engine->makeThumbnail(stored, [name, stored](const Result<void> &made) {
        if (!made) {
            qCWarning(lcWallpaper).noquote() << "no new thumbnail of" << name << "-" << made.error();
            return;
        }
        // Changed once more with the thumbnail there: a card showing the photo reads it afresh.
        if (stored->isManaged())
            RealmManager::shared()->write([&] { stored->setUpdatedAt(Clock::shared()->currentDate()); });
    });
}

// Looked at once more just before: a picture put back meanwhile stays in the library.
void PictureFolderImport::removeGonePictures(const QStringList &names)
{
    const QString folder = pictureFolder();
    if (folder.isEmpty() || m_stopped)
        return;
    QStringList ids;
    for (const QString &name : names) {
        if (isGone(QDir(folder).filePath(name)))
            ids << UID::md5Hex(name);
    }
    m_engine->deletePhotos(ids);
}

void PictureFolderImport::importAddedFile(const QString &name, bool settled)
{
    const QString folder = pictureFolder();
    if (folder.isEmpty() || m_stopped)
        return;
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.isFile())
        return;
    importPicture(file.completeBaseName(), name, QUrl::fromLocalFile(file.filePath()), [](const Result<void> &) {},
                  settled);
}

// --- Full import ---------------------------------------------------------------------------------

void PictureFolderImport::importDesktopImageDirectory()
{
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
    QPointer<PictureFolderImport> self(this);
    Dispatch::background([self, folder] {
        const std::optional<QStringList> names = listPictures(folder);
        if (!names)
            return; // a folder that cannot be listed imports nothing
        Dispatch::main([self, names = *names] {
            if (!self)
                return;
            self->m_importQueue = names;
            self->importNextDesktopImage();
        });
    });
}

void PictureFolderImport::rescanDesktopImageDirectory(bool importing)
{
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
    QPointer<PictureFolderImport> self(this);
    Dispatch::background([self, folder, importing] {
        const std::optional<QStringList> names = listPictures(folder);
        if (!names)
            return; // a folder that is not there (yet) tells nothing about the pictures
        Dispatch::main([self, folder, importing, names = *names] {
            if (!self || pictureFolder() != folder)
                return;
            QStringList gone;
            for (const PhotoPtr &photo : Photo::photosOfType(PhotoType::Locally)) {
                if (!names.contains(photo->filename()))
                    gone << photo->filename();
            }
            if (!gone.isEmpty())
                self->removeGonePictures(gone);
            if (!importing)
                return;
            // A folder that comes back may still be being written (a restore, a sync): each
            // picture not in the library yet is imported once it has settled, as the watch does.
            QStringList ids;
            for (const QString &name : names)
                ids << UID::md5Hex(name);
            QSet<QString> known;
            for (const PhotoPtr &photo : Photo::photosWithIds(ids))
                known.insert(photo->id());
            for (const QString &name : names) {
                if (!known.contains(UID::md5Hex(name)))
                    self->settle(name);
            }
        });
    });
}

int PictureFolderImport::maxThumbnailsAtOnce()
{
    return std::max(1, QThread::idealThreadCount());
}

// Worked from the end of the list, one name per turn of the GUI thread. The pictures taken are
// read on workers side by side, up to one per core at a time with the thumbnails being made (the
// next picture waits for a free slot), and stored strictly in the order they were taken, each
// once the ones before it are stored or refused: the library grows in the list's order, however
// the reads end.
void PictureFolderImport::importNextDesktopImage()
{
    if (m_stopped || m_importTurnQueued || m_importsRunning >= maxThumbnailsAtOnce() || m_importQueue.isEmpty())
        return;
    // Queued, not called: a long run of skipped pictures must not nest one call per picture.
    m_importTurnQueued = true;
    Dispatch::main(this, [this] {
        m_importTurnQueued = false;
        const QString folder = pictureFolder();
        if (folder.isEmpty() || m_stopped) {
            m_importQueue.clear();
            return;
        }
        if (m_importQueue.isEmpty())
            return;
        const QFileInfo file(QDir(folder).filePath(m_importQueue.takeLast()));
        if (file.isFile()) // else gone by the time its turn came
            takeForImport(file);
        importNextDesktopImage();
    });
}

void PictureFolderImport::takeForImport(const QFileInfo &file)
{
    const QString path = file.filePath();
    const QString baseName = file.completeBaseName();
    if (!isToBeRead(baseName, file.fileName(), path, false))
        return;
    ++m_importsRunning;
    const quint64 serial = ++m_lastTaken;
    m_taken.append({serial, baseName, file.fileName(), QUrl::fromLocalFile(path), false, std::nullopt});
    readTaken(serial, path);
}

void PictureFolderImport::readTaken(quint64 serial, const QString &path)
{
    checkPicture(path, [this, serial](const Result<QSize> &size, const PictureReadStamp &stamp) {
        for (Taken &taken : m_taken) {
            if (taken.serial == serial)
                taken.read = Taken::Read{size, stamp};
        }
        storeTakenInOrder();
    });
}

void PictureFolderImport::storeTakenInOrder()
{
    while (!m_taken.isEmpty() && m_taken.first().read) {
        const Taken taken = m_taken.takeFirst();
        QPointer<PictureFolderImport> self(this);
        const Completion done = [self](const Result<void> &) {
            if (!self)
                return;
            --self->m_importsRunning;
            self->importNextDesktopImage();
        };
        const auto readAgain = [this, taken] {
            // Keeps its place: the pictures after it still wait for it.
            m_taken.prepend({taken.serial, taken.baseName, taken.fileName, taken.url, true, std::nullopt});
            readTaken(taken.serial, taken.url.toLocalFile());
        };
        store(taken.baseName, taken.fileName, taken.url, taken.read->size, taken.read->stamp, taken.reread, readAgain,
              done);
    }
}

bool PictureFolderImport::mayAdopt(const QString &baseName, const QString &fileName, const QString &path)
{
    return Photo::photosWithIds({UID::md5Hex(fileName)}).isEmpty() && !ServicePhotoClaim::isServicePicture(baseName, path);
}

// A picture imported before or a service photo's download is passed by. One under the name of a
// photo whose downloads are recorded may be the photo's own file being put back (a restore sets
// its time last): it is left to settle first, and taken for the user's only once it has.
bool PictureFolderImport::isToBeRead(const QString &baseName, const QString &fileName, const QString &path,
                                     bool settled)
{
    if (!mayAdopt(baseName, fileName, path))
        return false;
    if (!settled && ServicePhotoClaim::namesRecordedDownload(baseName, path)) {
        settle(fileName);
        return false;
    }
    return true;
}

void PictureFolderImport::checkPicture(const QString &path, CheckDone done)
{
    QPointer<PictureFolderImport> self(this);
    Dispatch::global([self, check = PictureFileCheck::shared(), path, done = std::move(done)]() mutable {
        const PictureReadStamp stamp = PictureReadStamp::take(path);
        const Result<QSize> size = check->check(path);
        Dispatch::main([self, size, stamp, done = std::move(done)] {
            if (self)
                done(size, stamp);
        });
    });
}

void PictureFolderImport::importDesktopImage(const QString &baseName, const QString &fileName, const QUrl &url,
                                             Completion completion)
{
    importPicture(baseName, fileName, url, std::move(completion), false);
}

void PictureFolderImport::importPicture(const QString &baseName, const QString &fileName, const QUrl &url,
                                        Completion completion, bool settled, bool reread)
{
    const QString path = url.toLocalFile();
    if (!isToBeRead(baseName, fileName, path, settled)) {
        completion({});
        return;
    }
    QPointer<PictureFolderImport> self(this);
    checkPicture(path, [self, baseName, fileName, url, completion, settled, reread](const Result<QSize> &size,
                                                                                     const PictureReadStamp &stamp) {
        if (!self)
            return;
        const auto readAgain = [self, baseName, fileName, url, completion, settled] {
            self->importPicture(baseName, fileName, url, completion, settled, true);
        };
        self->store(baseName, fileName, url, size, stamp, reread, readAgain, completion);
    });
}

// A worker's read waits before what it found is stored (behind slower reads, at least for the GUI
// thread): whether it still tells of the file in the picture folder is looked at just before. A
// file changed since is read again once; one that changed again while it was read again is still
// being written and is not read over and over while that lasts.
bool PictureFolderImport::readStillHolds(const QString &name, const PictureReadStamp &stamp, bool reread,
                                         const std::function<void()> &readAgain,
                                         const std::function<void()> &stillWritten,
                                         const std::function<void()> &dropped)
{
    switch (stamp.standing(pictureFolder())) {
    case PictureReadStamp::Standing::Current:
        return true;
    case PictureReadStamp::Standing::Changed:
        if (reread) {
            qCDebug(lcWallpaper).noquote() << "changed again while it was read, still being written:" << name;
            stillWritten();
        } else {
            qCDebug(lcWallpaper).noquote() << "changed since it was read, read again:" << name;
            readAgain();
        }
        return false;
    case PictureReadStamp::Standing::Gone:
        qCInfo(lcWallpaper).noquote() << "gone from the picture folder since it was read, not stored:" << name;
        dropped();
        return false;
    }
    return false;
}

// On the GUI thread, once the file has been read, by every road that imports: what changed
// meanwhile (the same name imported by another road, the file now a photo's download, the import
// stopped) is looked at again, and so is the file. A file changed since it was read is read
// again (`readAgain`, and `completion` is left to that read) unless it changed while it was read
// again (`reread`): it is then left to settle. One gone, or of a picture folder left meanwhile,
// is not stored.
void PictureFolderImport::store(const QString &baseName, const QString &fileName, const QUrl &url,
                                const Result<QSize> &size, const PictureReadStamp &stamp, bool reread,
                                const std::function<void()> &readAgain, const Completion &completion)
{
    if (m_stopped || !mayAdopt(baseName, fileName, url.toLocalFile())) {
        completion({});
        return;
    }
    const auto stillWritten = [&] {
        settle(fileName); // imported once it stops changing
        completion({});
    };
    if (!readStillHolds(fileName, stamp, reread, readAgain, stillWritten, [&completion] { completion({}); }))
        return;
    // A file that does not tell its pixel size (not a picture, empty, damaged), declares more
    // pixels than any picture decoded here or, narrower than a card, does not decode would only
    // be a blank card that cannot be set: it stays in the folder, untouched, out of the library.
    if (!size) {
        qCInfo(lcWallpaper).noquote() << "not imported:" << fileName << "-" << size.error();
        completion({});
        return;
    }
    const PhotoPtr photo = Photo::fromLocalUrl(url, QSizeF(*size));
    Library::defaultLibrary()->addPhoto(photo);
    if (photo->cardSize()) {
        m_engine->makeThumbnail(photo, completion);
        return;
    }
    completion({}); // narrower than a card: no thumbnail
}
