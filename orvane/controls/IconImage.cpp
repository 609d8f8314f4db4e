/*
 * Draws a named icon through Icons::paint into the item's whole rectangle, repainting on every
 * change of name, colour or weight. Setting the name also resets the implicit size to the
 * drawing's natural size.
 */
#include "IconImage.h"

#include "Icons.h"

IconImage::IconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void IconImage::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    const QSizeF natural = Icons::naturalSize(name);
    setImplicitSize(natural.width(), natural.height());
    update();
    emit nameChanged();
}

void IconImage::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void IconImage::setBold(bool bold)
{
    if (bold == m_bold)
        return;
    m_bold = bold;
    update();
    emit boldChanged();
}

void IconImage::paint(QPainter *painter)
{
    // Only paint() looks at the weight; the name alone still decides the fitted area.
    Icons::paint(painter, QRectF(0, 0, width(), height()), m_name, m_color,
                 m_bold ? Icons::Weight::Bold : Icons::Weight::Regular);
}
