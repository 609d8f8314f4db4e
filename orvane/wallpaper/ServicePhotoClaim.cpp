#include "ServicePhotoClaim.h"

#include "RealmManager.h"

#include <QFileInfo>

namespace {

bool isImported(const Photo &photo)
{
    return photo.photoType() == PhotoType::Locally;
}

// Whether an imported picture's record names this file of the picture folder.
bool namedByImport(const QString &fileName)
{
    return !fileName.isEmpty()
        && !RealmManager::shared()
                ->objects<Photo>(Predicate::equal(QStringLiteral("type"), toText(PhotoType::Locally))
                                 && Predicate::equal(QStringLiteral("filename"), fileName))
                .isEmpty();
}

} // namespace

std::optional<QString> ServicePhotoClaim::conflict(const Photo &photo)
{
    if (isImported(photo))
        return QStringLiteral("photo %1 is not stored but calls itself an imported picture").arg(photo.id());
    const PhotoPtr stored = RealmManager::shared()->object<Photo>(photo.id());
    if (stored && isImported(*stored))
        return QStringLiteral("the id %1 is an imported picture's").arg(photo.id());
    const QFileInfo file(photo.localFileURL().toLocalFile());
    if (file.fileName().isEmpty() || (!file.exists() && !file.isSymLink()))
        return std::nullopt;
    if (namedByImport(file.fileName()))
        return QStringLiteral("%1 in the picture folder is an imported picture").arg(file.fileName());
    // A pending record is one whose download has not succeeded: a file of its name came from
    // elsewhere.
    if (!stored || stored->photoStatus() == PhotoStatus::Pending)
        return QStringLiteral("%1 in the picture folder was not downloaded for photo %2").arg(file.fileName(), photo.id());
    return std::nullopt;
}

bool ServicePhotoClaim::ownsPictureFile(const Photo &photo)
{
    return isImported(photo) || !namedByImport(QFileInfo(photo.localFileURL().toLocalFile()).fileName());
}
