#include "ThumbnailSource.h"

#include "CachedThumbnailProvider.h"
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

Source forAddress(QQmlEngine *engine, const QUrl &address)
{
    if (!engine || !WebAddress::isWebAddress(address))
        return {address, false};
    install(engine);
    const QString key = address.toString(QUrl::FullyEncoded);
    const bool cached = ThumbnailCache::shared()->contains(key);
    const QString provider = QLatin1String(cached ? CachedThumbnailProvider::name : ThumbnailProvider::name);
    return {QUrl(QStringLiteral("image://") + provider + u'/' + QString::fromLatin1(key.toUtf8().toPercentEncoding())), cached};
}

} // namespace ThumbnailSource
