#include "X11RootPosition.h"

#include <QGuiApplication>

#include <cstdlib>
#include <xcb/xcb.h>

namespace X11RootPosition {

std::optional<QPoint> of(const QWindow *window)
{
    if (!window || !window->handle() || QGuiApplication::platformName() != QStringLiteral("xcb"))
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t *reply =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    const QPoint position(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    std::free(reply);
    return position;
}

} // namespace X11RootPosition
