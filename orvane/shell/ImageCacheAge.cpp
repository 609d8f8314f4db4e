#include "ImageCacheAge.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Logging.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace ImageCacheAge {

int removeExpired(const QString &cacheDirectory)
{
    if (cacheDirectory.isEmpty())
        return 0;
    // Each entry is one "*.d" file, written once when the image is stored; "prepared" holds the
    // ones still being received, which are not entries yet.
    const QString prepared = QDir::cleanPath(cacheDirectory) + u"/prepared/";
    const Clock *clock = Clock::shared();
    int removed = 0;
    QDirIterator it(cacheDirectory, {QStringLiteral("*.d")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(prepared))
            continue;
        const qint64 storedAt = it.fileInfo().lastModified().toSecsSinceEpoch();
        if (clock->hasElapsed(storedAt, maximumAgeSeconds) && QFile::remove(path))
            ++removed;
    }
    if (removed > 0)
        qCDebug(lcShell) << "image cache:" << removed << "images older than 60 days removed";
    return removed;
}

void removeExpiredLater(const QString &cacheDirectory)
{
    Dispatch::background([cacheDirectory] { removeExpired(cacheDirectory); });
}

} // namespace ImageCacheAge
