#include "X11RootPosition.h"

#include "QtXcb.h"

#include <QGuiApplication>

#include <cstdlib>
#include <xcb/xcb.h>

namespace X11RootPosition {

namespace {
xcb_connection_t *connectionFor(const QWindow *window)
{
    return window && window->handle() ? QtXcb::connection() : nullptr;
}
} // namespace

bool isReparented(const QWindow *window)
{
    xcb_connection_t *c = connectionFor(window);
    if (!c)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window->winId())), nullptr);
    if (!tree)
        return false;
    const bool reparented = tree->parent != root && tree->parent != XCB_WINDOW_NONE;
    std::free(tree);
    return reparented;
}

bool isViewable(const QWindow *window)
{
    xcb_connection_t *c = connectionFor(window);
    if (!c)
        return false;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
    if (!attributes)
        return false;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

std::optional<QPoint> of(const QWindow *window)
{
    xcb_connection_t *c = connectionFor(window);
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
