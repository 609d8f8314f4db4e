/*
 * Looks monitors up and converts their rectangles between the layout's own units, the pixels of
 * one picture spanning every monitor, and points. canvasRect depends on canvasScale, which scans
 * every monitor on each call. forScreen falls back to canvasRect when it matches XWayland screens
 * by position.
 */
#include "MonitorLayout.h"

#include <algorithm>

const MonitorLayout::Monitor *MonitorLayout::find(const QString &name) const
{
    const auto it = std::find_if(monitors.cbegin(), monitors.cend(), [&](const Monitor &m) { return m.name == name; });
    return it == monitors.cend() ? nullptr : &*it;
}

const MonitorLayout::Monitor *MonitorLayout::forScreen(const QString &screenName, const QPoint &position) const
{
    if (const Monitor *named = find(screenName))
        return named;
    // A screen whose connector name matches no monitor gets none, unless it is one of XWayland's,
    // which are matched by position instead.
    if (!screenName.startsWith(QLatin1String("XWAYLAND")))
        return nullptr;
    for (const Monitor &m : monitors) {
        // Either the layout position or the scaled canvas position may match; the first monitor in
        // list order wins.
        if (m.rect.topLeft() == position || canvasRect(m).topLeft() == position)
            return &m;
    }
    return nullptr;
}

qreal MonitorLayout::canvasScale() const
{
    if (units == Units::Pixels)
        return 1;
    // Starting at 1 means a scale below 1, or the 0 of an unreported scale, never shrinks the
    // canvas.
    qreal scale = 1;
    for (const Monitor &m : monitors)
        scale = std::max(scale, m.scale);
    return scale;
}

QRect MonitorLayout::canvasRect(const Monitor &monitor) const
{
    const qreal k = canvasScale();
    if (k == 1)
        return monitor.rect;
    // Whole edges from the scaled corners, so that neighbours stay edge to edge.
    const QPoint topLeft(qRound(monitor.rect.x() * k), qRound(monitor.rect.y() * k));
    const QPoint bottomRight(qRound((monitor.rect.x() + monitor.rect.width()) * k),
                             qRound((monitor.rect.y() + monitor.rect.height()) * k));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

QRectF MonitorLayout::pointRect(const Monitor &monitor, qreal scale, qreal mainScale) const
{
    if (units == Units::Points)
        return QRectF(monitor.rect);
    // An empty pixelSize falls back to the layout size, and a scale or mainScale of 0 or below
    // counts as 1, so an unreported scale leaves sizes unchanged.
    const QSize pixels = monitor.pixelSize.isEmpty() ? monitor.rect.size() : monitor.pixelSize;
    const qreal s = scale > 0 ? scale : 1;
    const qreal m = mainScale > 0 ? mainScale : 1;
    return QRectF(monitor.rect.x() / m, monitor.rect.y() / m, pixels.width() / s, pixels.height() / s);
}
