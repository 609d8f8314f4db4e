#include "TrayClickPlace.h"

#include "MutterDisplayConfig.h"

#include <QGuiApplication>
#include <QScreen>

namespace TrayClickPlace {

std::optional<QPoint> toGlobal(const QPoint &hostPoint, const QList<Screen> &screens)
{
    if (hostPoint.isNull())
        return std::nullopt;
    for (const Screen &s : screens) {
        if (!s.host.contains(hostPoint) || s.host.isEmpty())
            continue;
        const QPoint offset = hostPoint - s.host.topLeft();
        return s.global.topLeft()
            + QPoint(int(qint64(offset.x()) * s.global.width() / s.host.width()),
                     int(qint64(offset.y()) * s.global.height() / s.host.height()));
    }
    return std::nullopt;
}

QList<Screen> currentScreens()
{
    MonitorLayout layout;
    // Only a compositor's layout differs from the X server's; under X11 the panels count as we do.
    if (QGuiApplication::platformName() == u"xcb" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (auto mutter = MutterDisplayConfig::currentLayout(QDBusConnection::sessionBus()))
            layout = *mutter;
    }
    QList<Screen> out;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect global = screen->geometry();
        const MonitorLayout::Monitor *monitor = layout.forScreen(screen->name(), global.topLeft());
        out << Screen{monitor ? monitor->rect : global, global};
    }
    return out;
}

} // namespace TrayClickPlace
