#include "OwnDownloads.h"

#include "DownloadedFile.h"
#include "DownloadedPicture.h"
#include "FilePlace.h"
#include "Logging.h"
#include "Photo.h"
#include "RealmManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

DownloadedPicturePtr recordOf(const QString &photoId)
{
    return photoId.isEmpty() ? nullptr : RealmManager::shared()->object<DownloadedPicture>(photoId);
}

QList<DownloadedFilePtr> filesOf(const QString &photoId)
{
    return RealmManager::shared()->objects<DownloadedFile>(Predicate::equal(QStringLiteral("photo"), photoId));
}

// The records of the photo's downloads that name the file at `path`: recorded under that path, or
// under another path to the same folder.
QList<DownloadedFilePtr> filesAt(const QString &photoId, const QString &path)
{
    QList<DownloadedFilePtr> found;
    if (photoId.isEmpty() || path.isEmpty())
        return found;
    for (const DownloadedFilePtr &file : filesOf(photoId)) {
        if (file->names(path))
            found << file;
    }
    return found;
}

bool isLatest(const DownloadedPicture &record, const QString &path)
{
    return !record.file().isEmpty() && FilePlace::same(record.file(), path);
}

void write(const QString &photoId, const char *what, const std::function<void()> &change)
{
    if (!RealmManager::shared()->write(change))
        qCWarning(lcWallpaper).noquote() << "the download record of photo" << photoId << "was not" << what;
}

} // namespace

OwnDownloads::Verdict OwnDownloads::of(const QString &photoId, const QString &file)
{
    if (!recordOf(photoId))
        return Verdict::Unrecorded;
    for (const DownloadedFilePtr &stored : filesAt(photoId, file)) {
        if (stored->holds())
            return Verdict::Ours;
    }
    return Verdict::NotOurs;
}

bool OwnDownloads::isRecorded(const QString &photoId)
{
    return recordOf(photoId) != nullptr;
}

void OwnDownloads::began(const QString &photoId)
{
    if (photoId.isEmpty() || recordOf(photoId))
        return;
    write(photoId, "made", [&] { RealmManager::shared()->add(DownloadedPicture::make(photoId)); });
}

void OwnDownloads::stored(const QString &photoId, const QString &file, const FileIdentity &identity)
{
    if (photoId.isEmpty() || file.isEmpty())
        return;
    RealmManager *realm = RealmManager::shared();
    DownloadedPicturePtr record = recordOf(photoId);
    const QString key = DownloadedFile::keyOf(file);
    const DownloadedFilePtr stored = realm->object<DownloadedFile>(key);
    // The same file recorded under another path to its folder: the record under this path replaces it.
    QList<DownloadedFilePtr> otherPaths;
    for (const DownloadedFilePtr &same : filesAt(photoId, file)) {
        if (same->path() != key)
            otherPaths << same;
    }
    write(photoId, "written", [&] {
        realm->remove(otherPaths);
        if (!record) {
            record = DownloadedPicture::make(photoId);
            record->setFile(file, identity);
            realm->add(record);
        } else {
            record->setFile(file, identity);
        }
        if (stored && stored->photoId() == photoId)
            stored->setIdentity(identity);
        else
            realm->add(DownloadedFile::make(photoId, file, identity)); // a path names one photo
    });
}

void OwnDownloads::removed(const QString &photoId, const QString &file)
{
    const DownloadedPicturePtr record = recordOf(photoId);
    const QList<DownloadedFilePtr> stored = filesAt(photoId, file);
    const bool latest = record && isLatest(*record, file);
    if (stored.isEmpty() && !latest)
        return;
    write(photoId, "written", [&] {
        RealmManager::shared()->remove(stored);
        if (latest)
            record->setFile({}, std::nullopt);
    });
}

// A photo that left the library keeps its record while a file of its downloads still lies where
// it was stored (in any folder), or may: a folder that is away may come back with it. Such a
// folder holds the photo's file, not the user's. Only a file whose folder is there without it is
// forgotten.
void OwnDownloads::forgetUnneeded(const QStringList &photoIds)
{
    RealmManager *realm = RealmManager::shared();
    QList<DownloadedFilePtr> goneFiles;
    QList<DownloadedPicturePtr> unneeded;
    QList<DownloadedPicturePtr> latestGone;
    QStringList seen;
    for (const QString &id : photoIds) {
        if (seen.contains(id))
            continue;
        seen << id;
        const DownloadedPicturePtr record = recordOf(id);
        if (!record || realm->object<Photo>(id))
            continue;
        bool anyKept = false;
        bool latestKept = false;
        for (const DownloadedFilePtr &file : filesOf(id)) {
            if (file->isGone()) {
                goneFiles << file;
            } else {
                anyKept = true;
                latestKept = latestKept || isLatest(*record, file->path());
            }
        }
        if (!anyKept)
            unneeded << record;
        else if (!record->file().isEmpty() && !latestKept)
            latestGone << record;
    }
    if (goneFiles.isEmpty() && unneeded.isEmpty() && latestGone.isEmpty())
        return;
    write(seen.first(), "deleted", [&] {
        realm->remove(goneFiles);
        realm->remove(unneeded);
        for (const DownloadedPicturePtr &record : latestGone)
            record->setFile({}, std::nullopt);
    });
}

QStringList OwnDownloads::leftBehind(const QString &folder)
{
    RealmManager *realm = RealmManager::shared();
    QStringList ids;
    if (folder.isEmpty())
        return ids;
    const QDir here(folder);
    for (const DownloadedFilePtr &file : realm->objects<DownloadedFile>()) {
        const QString id = file->photoId();
        if (ids.contains(id) || realm->object<Photo>(id))
            continue;
        if (file->names(here.filePath(QFileInfo(file->path()).fileName())))
            ids << id;
    }
    return ids;
}
