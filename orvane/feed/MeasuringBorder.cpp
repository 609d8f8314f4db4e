/*
 * Paints the dashed, rounded outline again each time cornerRadius or progress changes: the setters
 * store the value and schedule a repaint, and paint() derives both the dash offset and the hue
 * turn of its two gradient stops from progress through the static helpers, so one animated number
 * drives the whole look.
 */
#include "MeasuringBorder.h"

#include "Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

MeasuringBorder::MeasuringBorder(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MeasuringBorder::setCornerRadius(qreal value)
{
    // Exact comparison: only a real change repaints and notifies, so a binding that writes the
    // same value does nothing.
    if (value == m_cornerRadius)
        return;
    m_cornerRadius = value;
    update();
    emit cornerRadiusChanged();
}

void MeasuringBorder::setProgress(qreal value)
{
    if (value == m_progress)
        return;
    m_progress = value;
    update();
    emit progressChanged();
}

qreal MeasuringBorder::dashPhase(qreal progress)
{
    // Linear in progress, e.g. 0.25 gives 100 - 50 = 50.
    return 100 - 200 * progress;
}

qreal MeasuringBorder::hueRotation(qreal progress)
{
    // Linear too, e.g. 0.25 gives 150 - 75 = 75 degrees.
    return 150 - 300 * progress;
}

QColor MeasuringBorder::hueRotated(const QColor &color, qreal degrees)
{
    const qreal c = qCos(qDegreesToRadians(degrees));
    const qreal s = qSin(qDegreesToRadians(degrees));
    const qreal m[3][3] = {
        {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928},
        {0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283},
        {0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072},
    };
    const qreal in[3] = {color.redF(), color.greenF(), color.blueF()};
    qreal out[3];
    for (int row = 0; row < 3; ++row)
        out[row] = qBound(0.0, m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2], 1.0);
    return QColor::fromRgbF(float(out[0]), float(out[1]), float(out[2]), color.alphaF());
}

void MeasuringBorder::paint(QPainter *painter)
{
    // The stroke is centred on the path, so insetting by half the width keeps the whole line
    // inside the item, e.g. 100x60 gives the rect (1, 1, 98, 58).
    const qreal inset = lineWidth / 2;
    const QRectF edge = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    // An item 2 points or less across has no edge left to draw.
    if (edge.width() <= 0 || edge.height() <= 0)
        return;
    const qreal degrees = hueRotation(m_progress);
    QLinearGradient gradient(edge.topLeft(), edge.topRight());
    gradient.setColorAt(0, hueRotated(Theme::gray(), degrees));
    gradient.setColorAt(1, hueRotated(Theme::blue(), degrees));

    QPen pen(QBrush(gradient), lineWidth, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(0);
    // Qt measures dashes in line widths.
    pen.setDashPattern({dashLength / lineWidth, gapLength / lineWidth});
    // The offset is also in line widths: progress 0 gives 100 / 2 = 50.
    pen.setDashOffset(dashPhase(m_progress) / lineWidth);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The path's radius is shrunk by the inset so the stroke's outer side keeps cornerRadius, e.g.
    // 10 gives 9; small radii stop at 0.
    const qreal radius = qMax<qreal>(0, m_cornerRadius - inset);
    painter->drawRoundedRect(edge, radius, radius);
}
