/*
 * Paints the held image so that it covers the whole item: scaled with its aspect ratio kept,
 * centred, and clipped to the item's bounds. Setting an image asks for a repaint and announces the
 * change.
 */
#include "PaintedImage.h"

#include <QPainter>

PaintedImage::PaintedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void PaintedImage::setImage(const QImage &image)
{
    m_image = image;
    update();
    emit imageChanged();
}

void PaintedImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF bounds(width(), height());
    // The image is scaled until it covers both sides. For example, a 32 x 20 image in a 100 x 100
    // item becomes 160 x 100 and is placed at x = (100 - 160) / 2 = -30.
    const QSizeF filled = QSizeF(m_image.size()).scaled(bounds, Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((bounds.width() - filled.width()) / 2, (bounds.height() - filled.height()) / 2), filled);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip stops the overflowing edges of the scaled image from drawing outside the item.
    painter->setClipRect(QRectF(QPointF(0, 0), bounds));
    painter->drawImage(target, m_image);
}
