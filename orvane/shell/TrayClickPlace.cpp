/*
 * Maps a host's click point into Qt's global coordinates. currentScreens() pairs each QScreen with
 * the host layout's monitor, falling back to Qt's own geometry. toGlobal() then scales the point
 * in proportion within the screen whose host rectangle holds it.
 */
#include "TrayClickPlace.h"

#include <QGuiApplication>
#include <QScreen>

namespace TrayClickPlace {

std::optional<QPoint> toGlobal(const QPoint &hostPoint, const QList<Screen> &screens)
{
    if (hostPoint.isNull())
        return std::nullopt;
    for (const Screen &s : screens) {
        // An empty rectangle would divide by a zero width or height below.
        if (!s.host.contains(hostPoint) || s.host.isEmpty())
            continue;
        const QPoint offset = hostPoint - s.host.topLeft();
        // E.g. host (1920,0 3840×2160), global (1920,0 1920×1080), point (3840,1080): offset
        // (1920,1080) scales to (960,540), giving (2880,540). qint64 keeps the product from
        // overflowing int.
        return s.global.topLeft()
            + QPoint(int(qint64(offset.x()) * s.global.width() / s.host.width()),
                     int(qint64(offset.y()) * s.global.height() / s.host.height()));
    }
    return std::nullopt;
}

bool hostHasOwnLayout()
{
    return QGuiApplication::platformName() == u"xcb" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QList<Screen> currentScreens(const MonitorLayout &hostLayout)
{
    QList<Screen> out;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect global = screen->geometry();
        const MonitorLayout::Monitor *monitor = hostLayout.forScreen(screen->name(), global.topLeft());
        out << Screen{monitor ? monitor->rect : global, global};
    }
    return out;
}

} // namespace TrayClickPlace
