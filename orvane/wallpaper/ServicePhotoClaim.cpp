/*
 * Decides whose file stands under a service photo's name in the picture folder, and from that
 * whether the photo may be stored, set, shown or passed by the folder's import. pictureOf does the
 * deciding and its checks run in a fixed order: a missing file, then a file that an imported
 * record names, then the verdict OwnDownloads has recorded, and only without a record the older
 * rule about the stored photo. conflict, mayShow and isServicePicture all rest on that answer, and
 * conflict also refuses an outside photo that claims an imported record's id. Every lookup goes to
 * the shared RealmManager store.
 */
#include "ServicePhotoClaim.h"

#include "OwnDownloads.h"
#include "RealmManager.h"

#include <QFileInfo>

namespace {

// Downloads are stored under the photo id with ".heic", exactly.
bool isDownloadName(const QString &photoId, const QString &file)
{
    // Only the last path part is compared, and the comparison is case-sensitive: for the id
    // "IMG_0042", "/any/dir/IMG_0042.heic" matches but "IMG_0042.HEIC" does not. An empty id is
    // refused so that a bare ".heic" never counts.
    return !photoId.isEmpty() && QFileInfo(file).fileName() == photoId + u".heic";
}

bool isImported(const Photo &photo)
{
    return photo.photoType() == PhotoType::Locally;
}

// The older rule, for photos without download records: a stored photo that is not waiting for
// its download (not "pending") took the file under its name as its own.
bool olderRuleTakes(const QString &photoId)
{
    // A photo with no stored record yields false, so its unrecorded file is judged Foreign.
    const PhotoPtr stored = RealmManager::shared()->object<Photo>(photoId);
    return stored && !isImported(*stored) && stored->photoStatus() != PhotoStatus::Pending;
}

} // namespace

bool ServicePhotoClaim::isNamedByImport(const QString &fileName)
{
    // An empty name returns false before any query; otherwise a match needs a record of type
    // Locally whose filename is exactly this name.
    return !fileName.isEmpty()
        && !RealmManager::shared()
                ->objects<Photo>(Predicate::equal(QStringLiteral("type"), toText(PhotoType::Locally))
                                 && Predicate::equal(QStringLiteral("filename"), fileName))
                .isEmpty();
}

ServicePhotoClaim::Picture ServicePhotoClaim::pictureOf(const QString &photoId, const QString &file)
{
    const QFileInfo info(file);
    // QFileInfo::exists follows links, so a dangling symlink would look absent; isSymLink keeps it
    // counted as a file that is there. A path ending in a separator has an empty file name and
    // also gives None.
    if (photoId.isEmpty() || info.fileName().isEmpty() || (!info.exists() && !info.isSymLink()))
        return Picture::None;
    // The import check comes before OwnDownloads, so a file that an imported record names is
    // Foreign even when a download of this photo is recorded.
    if (isNamedByImport(info.fileName()))
        return Picture::Foreign;
    switch (OwnDownloads::of(photoId, file)) {
    case OwnDownloads::Verdict::Ours:
        return Picture::Own;
    case OwnDownloads::Verdict::NotOurs:
        return Picture::Foreign;
    case OwnDownloads::Verdict::Unrecorded:
        break;
    }
    // Reached only when OwnDownloads has no record for this photo.
    return olderRuleTakes(photoId) ? Picture::Presumed : Picture::Foreign;
}

ServicePhotoClaim::Picture ServicePhotoClaim::picture(const Photo &photo)
{
    return pictureOf(photo.id(), photo.localFileURL().toLocalFile());
}

std::optional<QString> ServicePhotoClaim::conflict(const Photo &photo)
{
    // A stored imported record owns its file outright; any other stored photo goes on to the file
    // check below.
    if (photo.isManaged()) {
        if (isImported(photo))
            return std::nullopt; // the user's picture, its own file
    } else {
        if (isImported(photo))
            return QStringLiteral("photo %1 is not stored but calls itself an imported picture").arg(photo.id());
        // An unstored copy whose id belongs to a stored imported record is refused before its
        // record could overwrite that one.
        const PhotoPtr stored = RealmManager::shared()->object<Photo>(photo.id());
        if (stored && isImported(*stored))
            return QStringLiteral("the id %1 is an imported picture's").arg(photo.id());
    }
    // None passes as well as Own and Presumed, so a photo whose file has not been downloaded yet
    // has no conflict.
    if (picture(photo) != Picture::Foreign)
        return std::nullopt;
    const QString name = QFileInfo(photo.localFileURL().toLocalFile()).fileName();
    if (isNamedByImport(name))
        return QStringLiteral("%1 in the picture folder is an imported picture").arg(name);
    return QStringLiteral("%1 in the picture folder was not downloaded for photo %2").arg(name, photo.id());
}

bool ServicePhotoClaim::mayShow(const Photo &photo)
{
    // An imported picture is shown without its file being judged.
    if (isImported(photo))
        return true;
    const Picture file = picture(photo);
    return file == Picture::Own || file == Picture::Presumed;
}

bool ServicePhotoClaim::isServicePicture(const QString &photoId, const QString &file)
{
    // The name is checked first, so a file under any other name is never taken for the photo even
    // when pictureOf would accept it.
    if (!isDownloadName(photoId, file))
        return false;
    const Picture picture = pictureOf(photoId, file);
    return picture == Picture::Own || picture == Picture::Presumed;
}

bool ServicePhotoClaim::namesRecordedDownload(const QString &photoId, const QString &file)
{
    // The file need not exist; a matching name plus a recorded download for the photo is enough.
    return isDownloadName(photoId, file) && OwnDownloads::isRecorded(photoId);
}
