/*
 * Turns an address into the source URL a card's Image loads. A web address goes to one of two
 * providers, chosen by whether the shared cache already holds its image. A local file goes to the
 * picture file provider, and anything else is returned unchanged. Each provider is added to the
 * engine the first time it is needed.
 */
#include "ThumbnailSource.h"

#include "CachedThumbnailProvider.h"
#include "PictureFileProvider.h"
#include "ThumbnailCache.h"
#include "ThumbnailProvider.h"
#include "WebAddress.h"

#include <QQmlEngine>

namespace ThumbnailSource {

namespace {

void install(QQmlEngine *engine)
{
    if (!engine->imageProvider(QLatin1String(ThumbnailProvider::name)))
        engine->addImageProvider(QLatin1String(ThumbnailProvider::name), new ThumbnailProvider(engine));
    if (!engine->imageProvider(QLatin1String(CachedThumbnailProvider::name)))
        engine->addImageProvider(QLatin1String(CachedThumbnailProvider::name), new CachedThumbnailProvider);
}

} // namespace

QUrl forPictureFile(QQmlEngine *engine, const QUrl &address)
{
    // Without an engine no provider can be installed, so the address passes through unchanged.
    if (!engine || !address.isLocalFile())
        return address;
    if (!engine->imageProvider(QLatin1String(PictureFileProvider::name)))
        engine->addImageProvider(QLatin1String(PictureFileProvider::name), new PictureFileProvider);
    return PictureFileProvider::addressOf(address.toLocalFile());
}

Source forAddress(QQmlEngine *engine, const QUrl &address)
{
    if (!engine || !WebAddress::isWebAddress(address))
        return {forPictureFile(engine, address), false};
    install(engine);
    const QString key = address.toString(QUrl::FullyEncoded);
    // This is a snapshot: the entry may be evicted before the cached provider is asked for it.
    const bool cached = ThumbnailCache::shared()->contains(key);
    const QString provider = QLatin1String(cached ? CachedThumbnailProvider::name : ThumbnailProvider::name);
    // The encoded key is percent-encoded again so it fits in one path segment. ThumbnailProvider
    // undoes this once with fromPercentEncoding.
    return {QUrl(QStringLiteral("image://") + provider + u'/' + QString::fromLatin1(key.toUtf8().toPercentEncoding())), cached};
}

} // namespace ThumbnailSource
