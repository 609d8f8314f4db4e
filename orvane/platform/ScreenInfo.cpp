/*
 * Builds snapshots of Qt's screens that worker threads can hold. fromScreens() puts the main
 * screen first and fills ids, geometries, scales and pixel sizes from QScreen. It marks a built-in
 * panel by connector name, or under XWayland by size, then hands the list to laidOut(). laidOut()
 * takes pixel data from the monitor layout wherever a monitor matches. It then works out every
 * frame again in points, flipped about the first screen, keeping the insets each screen had
 * before.
 */
#include "ScreenInfo.h"

#include "DrmConnectors.h"

#include <QScreen>
#include <QtMath>

QRectF ScreenInfo::flipped(const QRect &rect, const QRect &mainGeometry)
{
    // QRect's bottom() is one less than y + height; use the exclusive edges throughout.
    return flipped(QRectF(rect), QRectF(mainGeometry));
}

QRectF ScreenInfo::flipped(const QRectF &rect, const QRectF &mainRect)
{
    // For example, with main (0,0,1920,1080) and a screen below it at (0,1080,1920,1080),
    // mainBottom is 1080 and y becomes 1080 - 2160 = -1080: screens below the main one get
    // negative y.
    const qreal mainBottom = mainRect.y() + mainRect.height();
    return QRectF(rect.x() - mainRect.x(), mainBottom - (rect.y() + rect.height()), rect.width(), rect.height());
}

QRect ScreenInfo::pixelRect() const
{
    if (!pixelGeometry.isEmpty())
        return pixelGeometry;
    // With neither pixel geometry nor pixel size, the size is the point size times the backing
    // scale: 1280x800 at scale 2 gives 2560x1600, placed at Qt's top-left.
    const QSize size = pixelSize.isEmpty()
        ? QSize(qRound(geometry.width() * backingScale), qRound(geometry.height() * backingScale))
        : pixelSize;
    return QRect(geometry.topLeft(), size);
}

bool ScreenInfo::isBuiltInConnector(const QString &name)
{
    for (const char *prefix : {"eDP", "LVDS", "DSI"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QList<ScreenInfo> ScreenInfo::fromScreens(const QList<QScreen *> &screens, QScreen *primary,
                                          const DrmConnectors &connectors, const MonitorLayout &layout)
{
    QList<QScreen *> ordered;
    // The primary goes first only when it is in the list; otherwise the first screen in Qt's order
    // becomes the main one.
    if (primary && screens.contains(primary))
        ordered << primary;
    for (QScreen *s : screens) {
        if (s != primary)
            ordered << s;
    }
    const QRect mainGeometry = ordered.isEmpty() ? QRect() : ordered.first()->geometry();

    QList<ScreenInfo> out;
    for (QScreen *s : ordered) {
        ScreenInfo info;
        info.id = s->name();
        info.geometry = s->geometry();
        info.frame = flipped(s->geometry(), mainGeometry);
        info.visibleFrame = flipped(s->availableGeometry(), mainGeometry);
        info.backingScale = s->devicePixelRatio();
        info.pixelSize = QSize(qRound(s->geometry().width() * info.backingScale),
                               qRound(s->geometry().height() * info.backingScale));
        // Qt keeps a screen's position in device pixels and scales only its size.
        info.pixelGeometry = QRect(s->geometry().topLeft(), info.pixelSize);
        info.isMain = s == ordered.first();
        // XWayland names its screens after itself; the panel is then found among the kernel's
        // connectors by size.
        info.isBuiltIn = info.id.startsWith(QLatin1String("XWAYLAND"))
            ? connectors.isBuiltInSize(info.pixelSize, s->geometry().size())
            : isBuiltInConnector(info.id);
        out << info;
    }
    return laidOut(out, layout);
}

namespace {

// Menu bars and docks: how far the visible frame lies inside the frame on each side, in points.
QMarginsF insetsOf(const ScreenInfo &s)
{
    const QRectF &f = s.frame;
    const QRectF &v = s.visibleFrame;
    return QMarginsF(v.x() - f.x(), (f.y() + f.height()) - (v.y() + v.height()), (f.x() + f.width()) - (v.x() + v.width()),
                     v.y() - f.y());
}

} // namespace

QList<ScreenInfo> ScreenInfo::laidOut(const QList<ScreenInfo> &screens, const MonitorLayout &layout)
{
    QList<ScreenInfo> out = screens;
    QList<const MonitorLayout::Monitor *> monitors;
    for (ScreenInfo &s : out) {
        const MonitorLayout::Monitor *m = layout.forScreen(s.id, s.pixelGeometry.topLeft());
        monitors << m;
        if (!m)
            continue;
        s.pixelGeometry = layout.canvasRect(*m);
        // The layout knows the connector that XWayland's name hides.
        if (s.id != m->name)
            s.isBuiltIn = isBuiltInConnector(m->name);
        if (!m->pixelSize.isEmpty())
            s.pixelSize = m->pixelSize;
        if (m->scale > 0)
            s.backingScale = m->scale;
    }
    if (out.isEmpty())
        return out;

    // Top-left rectangles in points, then flipped about the main screen's.
    const qreal mainScale = out.first().backingScale > 0 ? out.first().backingScale : 1;
    QList<QRectF> points;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const ScreenInfo &s = out.at(i);
        const qreal scale = s.backingScale > 0 ? s.backingScale : 1;
        // Without a matching monitor, the position is divided by the main scale and the size by
        // the screen's own: a 3840x2160 screen at scale 2 at pixel x 1920, with main scale 1,
        // becomes 1920x1080 points at x 1920.
        points << (monitors.at(i) ? layout.pointRect(*monitors.at(i), scale, mainScale)
                                  : QRectF(QPointF(s.pixelGeometry.topLeft()) / mainScale, QSizeF(s.pixelSize) / scale));
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        ScreenInfo &s = out[i];
        // Insets come from the input snapshots, whose frames are not yet replaced, so menu bars
        // and docks keep their widths in points.
        const QMarginsF insets = insetsOf(screens.at(i));
        s.frame = flipped(points.at(i), points.first());
        s.visibleFrame = QRectF(s.frame.x() + insets.left(), s.frame.y() + insets.bottom(),
                                s.frame.width() - insets.left() - insets.right(),
                                s.frame.height() - insets.top() - insets.bottom());
    }
    return out;
}
