#include "OwnDownloads.h"

#include "DownloadedPicture.h"
#include "Logging.h"
#include "Photo.h"
#include "RealmManager.h"

namespace {

DownloadedPicturePtr recordOf(const QString &photoId)
{
    return photoId.isEmpty() ? nullptr : RealmManager::shared()->object<DownloadedPicture>(photoId);
}

void write(const QString &photoId, const char *what, const std::function<void()> &change)
{
    if (!RealmManager::shared()->write(change))
        qCWarning(lcWallpaper).noquote() << "the download record of photo" << photoId << "was not" << what;
}

} // namespace

OwnDownloads::Verdict OwnDownloads::of(const QString &photoId, const QString &file)
{
    const DownloadedPicturePtr record = recordOf(photoId);
    if (!record)
        return Verdict::Unrecorded;
    return record->holds(file) ? Verdict::Ours : Verdict::NotOurs;
}

void OwnDownloads::began(const QString &photoId)
{
    if (photoId.isEmpty() || recordOf(photoId))
        return;
    write(photoId, "made", [&] { RealmManager::shared()->add(DownloadedPicture::make(photoId)); });
}

void OwnDownloads::stored(const QString &photoId, const QString &file, const FileIdentity &identity)
{
    if (photoId.isEmpty())
        return;
    DownloadedPicturePtr record = recordOf(photoId);
    write(photoId, "written", [&] {
        if (!record) {
            record = DownloadedPicture::make(photoId);
            record->setFile(file, identity);
            RealmManager::shared()->add(record);
        } else {
            record->setFile(file, identity);
        }
    });
}

void OwnDownloads::removed(const QString &photoId)
{
    const DownloadedPicturePtr record = recordOf(photoId);
    if (record && !record->file().isEmpty())
        write(photoId, "written", [&] { record->setFile({}, std::nullopt); });
}

void OwnDownloads::forgetUnneeded(const QStringList &photoIds)
{
    RealmManager *realm = RealmManager::shared();
    QList<DownloadedPicturePtr> unneeded;
    QStringList seen;
    for (const QString &id : photoIds) {
        if (seen.contains(id))
            continue;
        seen << id;
        const DownloadedPicturePtr record = recordOf(id);
        if (record && !realm->object<Photo>(id) && !record->holds(record->file()))
            unneeded << record;
    }
    if (!unneeded.isEmpty())
        write(unneeded.first()->id(), "deleted", [&] { realm->remove(unneeded); });
}
