#pragma once

#include <QQuickAsyncImageProvider>

// Loads pictures on disk for the views ("image://picturefile/<percent-encoded path>"): library
// thumbnails, imported pictures. Each is decoded on the views' decoding pool (OffThreadImageResponse)
// rather than on the engine's image reader thread, so that a HEIF picture waiting for its decoder
// process holds no other image of the popover. A requested size fits the picture into it.
class PictureFileProvider final : public QQuickAsyncImageProvider
{
public:
    static constexpr char name[] = "picturefile";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The provider's address of the file at `path`.
    static QUrl addressOf(const QString &path);
};
