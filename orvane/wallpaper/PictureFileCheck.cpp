/*
 * Checks a file in three steps through ImageFileManager: the header's pixel size, then
 * PictureSizeLimit, then, only below card width, a trial decode; the first step that fails returns
 * its reason as the Failure.
 */
#include "PictureFileCheck.h"

#include "ImageFileManager.h"
#include "Photo.h"
#include "PictureSizeLimit.h"
#include "Shared.h"

PictureFileCheck *PictureFileCheck::shared()
{
    return Shared<PictureFileCheck>::instance();
}

Result<QSize> PictureFileCheck::check(const QString &path) const
{
    const std::optional<QSizeF> read = ImageFileManager::pixelSize(path);
    if (!read)
        return Failure{QStringLiteral("not a readable picture")};
    // toSize rounds the header's fractional size to whole pixels before both tests.
    const QSize size = read->toSize();
    QString tooLarge;
    if (!PictureSizeLimit::allows(size, &tooLarge))
        return Failure{tooLarge};
    if (size.width() < Photo::cardWidth) {
        // The size its header declares does not say that it decodes: decoded to a small box.
        QString error;
        if (ImageFileManager::readImage(path, QSize(32, 32), &error).isNull())
            return Failure{QStringLiteral("not a readable picture - %1").arg(error)};
    }
    return size;
}

std::optional<QSizeF> PictureFileCheck::pixelSize(const QString &path) const
{
    return ImageFileManager::pixelSize(path);
}
