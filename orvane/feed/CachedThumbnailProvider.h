#pragma once

#include <QQuickImageProvider>

// Card thumbnails already decoded ("image://thumbnail-cached/<percent-encoded address>"), handed
// over at once from ThumbnailCache so that a card coming back into view shows its picture without
// a placeholder. An address no longer cached gives an error, upon which the card loads it again.
class CachedThumbnailProvider final : public QQuickImageProvider
{
public:
    static constexpr char name[] = "thumbnail-cached";

    CachedThumbnailProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
