/*
 * Removes a library photo's files from the picture folder, choosing per file between the Trash and
 * deletion. remove() picks the picture's fate from the photo type and ServicePhotoClaim's verdict,
 * then deletes the thumbnail and the notch variants that variantsOf() finds. dispose() checks
 * every path against the folder and runs the removal inside an OwnFileChanges scope.
 */
#include "LibraryPictureFiles.h"

#include "Logging.h"
#include "OwnDownloads.h"
#include "OwnFileChanges.h"
#include "PictureFolder.h"
#include "Preferences.h"
#include "ServicePhotoClaim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool LibraryPictureFiles::dispose(const QString &folder, const QString &path, Disposal how)
{
    if (path.isEmpty())
        return false;
    if (!PictureFolder::contains(folder, path)) {
        qCWarning(lcWallpaper) << "refusing to remove" << path << "- it is not inside the picture folder" << folder;
        return false;
    }
    const QFileInfo info(path);
    // exists() follows a link, so a dangling symlink reads as missing; isSymLink() keeps it
    // removable.
    if (!info.exists() && !info.isSymLink())
        return false;
    OwnFileChanges::Scope own({path});
    const bool done = how == Disposal::Trash ? QFile::moveToTrash(path) : QFile::remove(path);
    if (!done)
        qCDebug(lcWallpaper) << "could not remove" << path;
    return done;
}

QStringList LibraryPictureFiles::variantsOf(const QString &notchFolder, const QString &name)
{
    QStringList found;
    if (notchFolder.isEmpty() || name.isEmpty())
        return found;
    const QDir notch(notchFolder);
    if (notch.exists(name))
        found << notch.filePath(name);
    // Only one level of subfolders is searched; hidden folders count, and linked folders are
    // skipped.
    const QStringList subfolders = notch.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &sub : subfolders) {
        // For example, subfolder "2x" and name "a.jpg" give "<notchFolder>/2x/a.jpg".
        const QString candidate = notch.filePath(sub + u'/' + name);
        if (QFileInfo::exists(candidate))
            found << candidate;
    }
    return found;
}

void LibraryPictureFiles::remove(const Photo &photo)
{
    const Preferences *prefs = Preferences::shared();
    const QString folder = prefs->desktopImageDirectory();
    const QString picture = photo.localFileURL().toLocalFile();
    const bool imported = photo.photoType() == PhotoType::Locally;
    if (imported) {
        dispose(folder, picture, Disposal::Trash);
    } else {
        switch (ServicePhotoClaim::picture(photo)) {
        case ServicePhotoClaim::Picture::Own:
            // The download record is dropped only after the file is really gone, so a failed
            // delete keeps it.
            if (dispose(folder, picture, Disposal::Delete))
                OwnDownloads::removed(photo.id(), picture);
            break;
        case ServicePhotoClaim::Picture::Presumed:
            dispose(folder, picture, Disposal::Trash); // nothing proves it ours: kept within reach
            break;
        case ServicePhotoClaim::Picture::Foreign:
            qCInfo(lcWallpaper).noquote() << "photo" << photo.id() << "leaves" << picture << "- not its download";
            break;
        case ServicePhotoClaim::Picture::None:
            break;
        }
    }
    // The thumbnail goes whatever the claim says; an empty URL gives an empty path, which
    // dispose() rejects.
    dispose(folder, photo.localThumbFileURL().toLocalFile(), Disposal::Delete);
    // Variants are ours, but a service photo whose name an imported picture shares leaves them.
    const QString notchFile = photo.localNotchFileURL().toLocalFile();
    const QString name = QFileInfo(notchFile).fileName();
    // An imported photo always takes its variants; a service photo takes them only when no
    // imported picture uses the name.
    if (!notchFile.isEmpty() && (imported || !ServicePhotoClaim::isNamedByImport(name))) {
        for (const QString &variant : variantsOf(prefs->desktopImageNotchDirectory(), name))
            dispose(folder, variant, Disposal::Delete);
    }
}
