/*
 * Decodes image files and scales pictures to cover a target size, centred with the overflow
 * cropped, then paints them into a region of a larger canvas. paintFilled relies on filled, which
 * returns an empty image for a null picture or an empty size.
 */
#include "PictureComposer.h"

#include "ImageFileManager.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace PictureComposer {

QImage load(const QString &file, const QSize &cover, QString *error)
{
    QString why;
    QImage image = ImageFileManager::readImageCovering(file, cover, &why);
    if (image.isNull() && error)
        *error = QStringLiteral("'%1' cannot be decoded: %2").arg(file, why);
    return image;
}

QImage filled(const QImage &picture, const QSize &size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    if (picture.size() == size)
        return picture;
    // The larger ratio makes both sides cover the target. Example: 400x300 into 200x200 gives
    // ratio max(0.5, 0.667), scaled to 266x200, cropped from origin (33,0).
    const qreal ratio = std::max(qreal(size.width()) / picture.width(), qreal(size.height()) / picture.height());
    // Never below the target: floating-point error must not leave a one-pixel gap.
    const QSize scaledSize(std::max(size.width(), int(std::floor(picture.width() * ratio))),
                           std::max(size.height(), int(std::floor(picture.height() * ratio))));
    const QImage scaled = picture.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint origin(int(std::floor((scaledSize.width() - size.width()) * 0.5)),
                        int(std::floor((scaledSize.height() - size.height()) * 0.5)));
    return scaled.copy(QRect(origin, size));
}

void paintFilled(QImage &canvas, const QRect &rect, const QImage &picture)
{
    QPainter painter(&canvas);
    // Source mode replaces the rect's pixels, alpha included, rather than blending them with what
    // the canvas held.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), filled(picture, rect.size()));
}

} // namespace PictureComposer
