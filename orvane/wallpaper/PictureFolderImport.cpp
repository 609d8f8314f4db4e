#include "PictureFolderImport.h"

#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "FileManager.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "Logging.h"
#include "Photo.h"
#include "PictureSizeLimit.h"
#include "Preferences.h"
#include "UID.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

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

QString listNotation(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << u'"' + id + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

PictureFolderImport::PictureFolderImport(DesktopImageManager *engine, const QStringList &imageExtensions,
                                         QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_imageExtensions(imageExtensions)
{
}

bool PictureFolderImport::isPictureName(const QString &name) const
{
    return m_imageExtensions.contains(QFileInfo(name).suffix().toLower());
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
    if (folder.isEmpty())
        return;
    const bool importing = Preferences::shared()->isImportImageFromDesktopImageDirectory();
    updateSizeOfImages();
    m_watcherId = m_watcher.watch(QUrl::fromLocalFile(folder), FileSystemWatcher::watchRoot | FileSystemWatcher::fileEvents,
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
}

void PictureFolderImport::scheduleDirectoryEvents(const QList<FileSystemWatcher::Event> &events, bool importing)
{
    Dispatch::after(batchDelayMs, this, [this, events, importing] { handleDesktopImageDirectoryEvents(events, importing); });
}

// Only whether the file is there when the batch is handled counts, not what the events say.
void PictureFolderImport::handleDesktopImageDirectoryEvents(const QList<FileSystemWatcher::Event> &events,
                                                            bool importing)
{
    updateSizeOfImages();
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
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
        if (!isPictureName(name))
            continue;
        if (isGone(path)) {
            gone << name;
            removeIds << UID::md5Hex(name);
        } else if (importing && item.isFile()) {
            Dispatch::main(this, [this, name] { importAddedFile(name); });
        }
    }
    qCDebug(lcWallpaper).noquote() << "removeIds" << listNotation(removeIds);
    if (!gone.isEmpty())
        Dispatch::main(this, [this, gone] { removeGonePictures(gone); });
}

// Looked at once more just before: a picture put back meanwhile stays in the library.
void PictureFolderImport::removeGonePictures(const QStringList &names)
{
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
    QStringList ids;
    for (const QString &name : names) {
        if (isGone(QDir(folder).filePath(name)))
            ids << UID::md5Hex(name);
    }
    m_engine->deletePhotos(ids);
}

void PictureFolderImport::importAddedFile(const QString &name)
{
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.isFile())
        return;
    importDesktopImage(file.completeBaseName(), name, QUrl::fromLocalFile(file.filePath()),
                       [](const std::optional<QString> &) {});
}

// --- Full import ---------------------------------------------------------------------------------

void PictureFolderImport::importDesktopImageDirectory()
{
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return;
    QPointer<PictureFolderImport> self(this);
    Dispatch::background([self, folder, extensions = m_imageExtensions] {
        const QDir dir(folder);
        if (!dir.exists() || !dir.isReadable())
            return; // a folder that cannot be listed imports nothing
        // Linux listings come in no fixed order: by name, so that the order of imports is known.
        QStringList names;
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (extensions.contains(QFileInfo(name).suffix().toLower()))
                names << name;
        }
        Dispatch::main([self, names] {
            if (self)
                self->importNextDesktopImage(names);
        });
    });
}

// Worked from the end of the list, strictly one picture after another: the next import starts
// only once the previous one was skipped or its thumbnail has been answered.
void PictureFolderImport::importNextDesktopImage(QStringList names)
{
    const QString folder = pictureFolder();
    while (!names.isEmpty() && !folder.isEmpty()) {
        const QFileInfo file(QDir(folder).filePath(names.takeLast()));
        if (!file.isFile())
            continue; // gone by the time its turn came
        // Queued, not called: a long run of skipped pictures must not nest one call per picture.
        Dispatch::main(this, [this, file, names] {
            QPointer<PictureFolderImport> self(this);
            importDesktopImage(file.completeBaseName(), file.fileName(), QUrl::fromLocalFile(file.filePath()),
                               [self, names](const std::optional<QString> &) {
                                   if (self)
                                       self->importNextDesktopImage(names);
                               });
        });
        return;
    }
}

void PictureFolderImport::importDesktopImage(const QString &baseName, const QString &fileName, const QUrl &url,
                                             Completion completion)
{
    if (!Photo::photosWithIds({baseName, UID::md5Hex(fileName)}).isEmpty()) {
        completion(std::nullopt); // our own download, or imported before
        return;
    }
    // A file that does not even tell its pixel size (not a picture, empty, damaged) would only
    // be a blank card that cannot be set: it stays in the folder, untouched, out of the library.
    const std::optional<QSizeF> size = ImageFileManager::pixelSize(url.toLocalFile());
    if (!size) {
        qCInfo(lcWallpaper).noquote() << "not a readable picture, not imported:" << fileName;
        completion(std::nullopt);
        return;
    }
    // One that declares more pixels than any picture decoded here could never be shown or set.
    QString tooLarge;
    if (!PictureSizeLimit::allows(size->toSize(), &tooLarge)) {
        qCInfo(lcWallpaper).noquote() << "not imported:" << fileName << "-" << tooLarge;
        completion(std::nullopt);
        return;
    }
    const PhotoPtr photo = Photo::fromLocalUrl(url);
    Library::defaultLibrary()->addPhoto(photo);
    if (!photo->cardSize()) {
        completion(std::nullopt); // narrower than a card: no thumbnail, and the import goes on
        return;
    }
    m_engine->makeThumbnail(photo, std::move(completion));
}
