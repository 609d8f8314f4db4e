/*
 * Answers image requests straight from ThumbnailCache, keyed by the address in its fully encoded
 * form.
 */
#include "CachedThumbnailProvider.h"

#include "ThumbnailCache.h"

#include <QUrl>

CachedThumbnailProvider::CachedThumbnailProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage CachedThumbnailProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    // The id is decoded and encoded again so the key takes the fully encoded form QUrl gives.
    const QUrl url = QUrl::fromEncoded(QByteArray::fromPercentEncoding(id.toLatin1()));
    const QImage image = ThumbnailCache::shared()->image(url.toString(QUrl::FullyEncoded));
    if (size)
        *size = image.size();
    return image;
}
