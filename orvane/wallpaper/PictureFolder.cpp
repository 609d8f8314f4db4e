/*
 * Decides folder membership by text alone on cleaned absolute paths; no file is looked at, and
 * plainPicture keeps only the last component.
 */
#include "PictureFolder.h"

#include <QDir>
#include <QFileInfo>

namespace PictureFolder {

bool contains(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty() || !QDir::isAbsolutePath(folder) || !QDir::isAbsolutePath(path))
        return false;
    const QString base = QDir::cleanPath(folder);
    const QString target = QDir::cleanPath(path);
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    // Folder "/x/Orvane" gives prefix "/x/Orvane/": "/x/Orvane/a.jpg" passes, while the folder
    // itself cleans to "/x/Orvane", is shorter, and fails.
    return target.size() > prefix.size() && target.startsWith(prefix);
}

QString plainPicture(const QString &folder, const QString &path)
{
    return QDir(folder).filePath(QFileInfo(path).fileName());
}

} // namespace PictureFolder
