#pragma once

#include "TestUtil.h"
#include "X11Windows.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

// The real program's windows on the test display, found from outside by their class and shape,
// and driven with xdotool as a user would.
namespace OrvaneWindows {

inline constexpr QSize popoverSize(280, 630);

inline std::optional<X11Window> find(XcbConnection &x, const std::function<bool(const X11Window &)> &match)
{
    for (const X11Window &w : x11Windows(x)) {
        if (w.wmClass == u"orvane" && match(w))
            return w;
    }
    return std::nullopt;
}

// The tray icon: our small window, viewable, embedded in the tray at the top of the screen.
inline std::optional<X11Window> trayIcon(XcbConnection &x)
{
    return find(x, [](const X11Window &w) { return w.viewable && w.rect.width() <= 48 && w.rect.top() < 24; });
}

// The window `look` finds, once two looks a moment apart agree on its place: a window manager or
// tray host places a new window and may move it again as it lays itself out.
inline std::optional<X11Window> settled(const std::function<std::optional<X11Window>()> &look, int limitMs)
{
    std::optional<X11Window> window;
    std::optional<QRect> previous;
    QElapsedTimer sincePrevious;
    const bool agreed = waitUntil(
        [&] {
            if (previous && !sincePrevious.hasExpired(150))
                return false;
            window = look();
            const bool same = window && previous && *previous == window->rect;
            previous = window ? std::optional<QRect>(window->rect) : std::nullopt;
            sincePrevious.start();
            return same;
        },
        limitMs);
    return agreed ? window : std::nullopt;
}

// The tray icon once the tray host has placed it: a host docks a new icon and then moves it as it
// resizes, so two reads a moment apart must agree before the icon is clicked.
inline std::optional<X11Window> settledTrayIcon(XcbConnection &x, int limitMs = 30000)
{
    return settled([&] { return trayIcon(x); }, limitMs);
}

inline std::optional<X11Window> popover(XcbConnection &x)
{
    return find(x, [](const X11Window &w) { return w.viewable && w.rect.size() == popoverSize; });
}

inline bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

inline bool click(const QPoint &at, int button = 1)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QString::number(button)});
}

inline bool moveTo(const QPoint &at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// Moves the pointer to `p`, lets the views under it show what they show on hover, then clicks.
inline bool hoverAndClick(const QPoint &p)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x() - 1), QString::number(p.y()),
                    QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousemove"), QString::number(p.x()),
                    QString::number(p.y()), QStringLiteral("sleep"), QStringLiteral("0.5"), QStringLiteral("click"),
                    QStringLiteral("1")});
}

} // namespace OrvaneWindows
