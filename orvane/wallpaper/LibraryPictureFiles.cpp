#include "LibraryPictureFiles.h"

#include "Logging.h"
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
    if (!info.exists() && !info.isSymLink())
        return false;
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
    const QStringList subfolders = notch.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &sub : subfolders) {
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
    // A service photo whose name an imported picture shares leaves that picture and its variants.
    const bool ownsPicture = ServicePhotoClaim::ownsPictureFile(photo);
    if (ownsPicture) {
        const QString picture = photo.localFileURL().toLocalFile();
        dispose(folder, picture, photo.photoType() == PhotoType::Locally ? Disposal::Trash : Disposal::Delete);
    }
    dispose(folder, photo.localThumbFileURL().toLocalFile(), Disposal::Delete);
    const QString notchFile = photo.localNotchFileURL().toLocalFile();
    if (ownsPicture && !notchFile.isEmpty()) {
        for (const QString &variant : variantsOf(prefs->desktopImageNotchDirectory(), QFileInfo(notchFile).fileName()))
            dispose(folder, variant, Disposal::Delete);
    }
}
