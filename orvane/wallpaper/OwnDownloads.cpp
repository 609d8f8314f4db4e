#include "OwnDownloads.h"

#include "DownloadedFile.h"
#include "DownloadedPicture.h"
#include "Logging.h"
#include "Photo.h"
#include "RealmManager.h"

namespace {

DownloadedPicturePtr recordOf(const QString &photoId)
{
    return photoId.isEmpty() ? nullptr : RealmManager::shared()->object<DownloadedPicture>(photoId);
}

// The record of the file at `path` when a download of this photo stored it.
DownloadedFilePtr fileOf(const QString &photoId, const QString &path)
{
    const QString key = DownloadedFile::keyOf(path);
    if (photoId.isEmpty() || key.isEmpty())
        return nullptr;
    DownloadedFilePtr file = RealmManager::shared()->object<DownloadedFile>(key);
    return file && file->photoId() == photoId ? file : nullptr;
}

QList<DownloadedFilePtr> filesOf(const QString &photoId)
{
    return RealmManager::shared()->objects<DownloadedFile>(Predicate::equal(QStringLiteral("photo"), photoId));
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
    const DownloadedFilePtr stored = fileOf(photoId, file);
    return stored && stored->holds() ? Verdict::Ours : Verdict::NotOurs;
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
    const DownloadedFilePtr stored = realm->object<DownloadedFile>(DownloadedFile::keyOf(file));
    write(photoId, "written", [&] {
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
    const DownloadedFilePtr stored = fileOf(photoId, file);
    const bool latest = record && !record->file().isEmpty() && record->file() == DownloadedFile::keyOf(file);
    if (!stored && !latest)
        return;
    write(photoId, "written", [&] {
        if (stored)
            RealmManager::shared()->remove(*stored);
        if (latest)
            record->setFile({}, std::nullopt);
    });
}

// A photo that left the library keeps its record while a file of its downloads still lies where
// it was stored (in any folder): a folder that comes back holds the photo's file, not the user's.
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
        bool anyHeld = false;
        bool latestHeld = false;
        for (const DownloadedFilePtr &file : filesOf(id)) {
            if (file->holds()) {
                anyHeld = true;
                latestHeld = latestHeld || file->path() == record->file();
            } else {
                goneFiles << file;
            }
        }
        if (!anyHeld)
            unneeded << record;
        else if (!record->file().isEmpty() && !latestHeld)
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
