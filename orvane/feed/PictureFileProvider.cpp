#include "PictureFileProvider.h"

#include "ImageFileManager.h"
#include "OffThreadImageResponse.h"

#include <QUrl>

namespace {

class PictureFileResponse final : public OffThreadImageResponse
{
public:
    PictureFileResponse(const QString &path, const QSize &fitIn)
    {
        if (path.isEmpty()) {
            fail(QStringLiteral("no picture file"));
            return;
        }
        decodeOffThread([path, fitIn](QString *error) { return ImageFileManager::readImage(path, fitIn, error); });
    }
};

} // namespace

QQuickImageResponse *PictureFileProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    // The engine may hand the id back partly decoded (non-ASCII letters): decoded the rest as UTF-8.
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    // Only a size given both ways is a box to fit into; otherwise the picture comes whole.
    const QSize fitIn = requestedSize.width() > 0 && requestedSize.height() > 0 ? requestedSize : QSize();
    return new PictureFileResponse(path, fitIn);
}

QUrl PictureFileProvider::addressOf(const QString &path)
{
    return QUrl(QStringLiteral("image://") + QLatin1String(name) + u'/'
                + QString::fromLatin1(path.toUtf8().toPercentEncoding()));
}
