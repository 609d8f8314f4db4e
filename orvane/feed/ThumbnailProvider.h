#pragma once

#include <QQuickAsyncImageProvider>

class QQmlEngine;

// Loads card thumbnails ("image://thumbnail/<percent-encoded address>") through the engine's
// image downloader (its disk cache and headers), decodes them off the image loader's thread and
// keeps the result in ThumbnailCache. Only http and https addresses are loaded.
class ThumbnailProvider final : public QQuickAsyncImageProvider
{
public:
    static constexpr char name[] = "thumbnail";

    explicit ThumbnailProvider(QQmlEngine *engine);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QQmlEngine *m_engine;
};
