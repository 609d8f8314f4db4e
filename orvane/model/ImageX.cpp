/*
 * Makes blank transparent canvases and draws one image over another on such a canvas, working in
 * device pixels throughout.
 */
#include "ImageX.h"

#include <QPainter>

#include <cmath>
#include <limits>

std::optional<QImage> ImageX::makeBitmapContext(double width, double height)
{
    // The range is checked before the conversion to int so that the cast cannot overflow; 0.5 is
    // rejected, and 10.9 becomes 10.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1
        || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return std::nullopt;
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    // A null QImage here means the pixel memory could not be allocated.
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    return image;
}

std::optional<QImage> ImageX::overlayImage(const QImage &base, const QImage &overlay)
{
    if (base.isNull() || overlay.isNull())
        return std::nullopt;
    // The canvas takes the base's pixel size, so any part of the overlay beyond it is clipped.
    std::optional<QImage> canvas = makeBitmapContext(base.width(), base.height());
    if (!canvas)
        return std::nullopt;
    // Pixels, not logical sizes: a high-density source must not be scaled down.
    QImage b = base, o = overlay;
    b.setDevicePixelRatio(1);
    o.setDevicePixelRatio(1);
    QPainter painter(&*canvas);
    painter.drawImage(QPoint(0, 0), b);
    painter.drawImage(QPoint(0, 0), o);
    painter.end();
    return canvas;
}
