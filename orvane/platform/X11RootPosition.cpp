/*
 * Asks the X server itself about a Qt window: its parent, the window types of its ancestors, its
 * map state and its position on the root. Every query goes over the connection QtXcb::connection()
 * returns, and only when the window has a native handle. Each request waits for its reply, and
 * every reply that arrives is freed with std::free once read.
 */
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

// The root of the first screen the setup lists; parent walks treat it as the top of the tree.
xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A failed query yields XCB_WINDOW_NONE, which the callers treat as the end of the walk.
xcb_window_t parentOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return parent;
}
} // namespace

bool isReparented(const QWindow *window)
{
    xcb_connection_t *c = connectionFor(window);
    if (!c)
        return false;
    const xcb_window_t parent = parentOf(c, xcb_window_t(window->winId()));
    // A parent that is neither the root nor none is some other window that holds this one.
    return parent != rootOf(c) && parent != XCB_WINDOW_NONE;
}

bool liesInDock(const QWindow *window)
{
    xcb_connection_t *c = connectionFor(window);
    if (!c)
        return false;
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t type = QtXcb::atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = QtXcb::atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    // A tray nests its icons a few windows deep at most.
    constexpr int deepest = 8;
    xcb_window_t ancestor = parentOf(c, xcb_window_t(window->winId()));
    // The walk stops at the root, at a failed query, or after 8 levels, so an error or a deeper
    // tree gives false.
    for (int depth = 0; depth < deepest && ancestor != XCB_WINDOW_NONE && ancestor != root; ++depth) {
        if (QtXcb::atoms(c, ancestor, type).contains(dock))
            return true;
        ancestor = parentOf(c, ancestor);
    }
    return false;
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
    const xcb_window_t root = rootOf(c);
    xcb_translate_coordinates_reply_t *reply =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    // The server answers in device pixels, so at ratio 2 a dst_x of 1283 becomes qRound(641.5),
    // which is 642.
    const QPoint position(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    std::free(reply);
    return position;
}

} // namespace X11RootPosition
