/*
 * Looks for a mapped window of desktop type that covers most of a given area of the root.
 * Candidate ids come from the window manager's client list and from the root's children and
 * grandchildren. Each id is queried only once, all requests are sent before any reply is read, and
 * the class name from WM_CLASS of the first qualifying window is returned.
 */
#include "X11DesktopWindow.h"

#include "XcbConnection.h"

#include <QList>
#include <QSet>

#include <cstdlib>
#include <memory>

namespace X11DesktopWindow {
namespace {

// Wraps a reply that xcb allocates with malloc, so free runs when it leaves scope, including on
// every early continue.
template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T *r)
{
    return {r, &std::free};
}

QList<xcb_window_t> children(XcbConnection &x, const QList<xcb_window_t> &parents)
{
    // Every query is sent before any reply is awaited, so all the trees arrive in one round trip.
    QList<xcb_query_tree_cookie_t> cookies;
    for (xcb_window_t w : parents)
        cookies << xcb_query_tree(x.get(), w);
    QList<xcb_window_t> out;
    for (const auto &cookie : cookies) {
        const auto r = owned(xcb_query_tree_reply(x.get(), cookie, nullptr));
        // A failed query, such as for a window destroyed in the meantime, is skipped.
        if (!r)
            continue;
        const xcb_window_t *c = xcb_query_tree_children(r.get());
        const int count = xcb_query_tree_children_length(r.get());
        for (int i = 0; i < count; ++i)
            out << c[i];
    }
    return out;
}

QList<xcb_window_t> clients(XcbConnection &x)
{
    QList<xcb_window_t> out;
    const auto data = x.property(x.root(), x.atom("_NET_CLIENT_LIST"));
    if (!data)
        return out;
    // The property is read as 32-bit window ids; the integer division drops a trailing partial
    // word.
    const auto *ids = reinterpret_cast<const quint32 *>(data->constData());
    for (qsizetype i = 0; i < data->size() / qsizetype(sizeof(quint32)); ++i)
        out << xcb_window_t(ids[i]);
    return out;
}

QString className(XcbConnection &x, xcb_window_t window)
{
    // WM_CLASS holds the instance and the class, each ending in NUL.
    const auto data = x.property(window, XCB_ATOM_WM_CLASS);
    if (!data)
        return {};
    const QList<QByteArray> parts = data->split('\0');
    // Prefers the class, the second part, and falls back to the instance when it is empty or
    // missing: "inst\0Cls\0" gives "Cls".
    return QString::fromLocal8Bit(parts.size() > 1 && !parts.at(1).isEmpty() ? parts.at(1) : parts.value(0));
}

} // namespace

std::optional<QString> find(XcbConnection &x, const QRect &area)
{
    if (!x.isValid())
        return std::nullopt;
    const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = x.atom("_NET_WM_WINDOW_TYPE_DESKTOP");

    QList<xcb_window_t> candidates = clients(x);
    const QList<xcb_window_t> top = children(x, {x.root()});
    candidates << top << children(x, top);
    // A window that appears in several sources is queried only once.
    QSet<xcb_window_t> seen;

    // All requests first, then the replies: one round trip however many windows there are.
    struct Pending
    {
        xcb_window_t window;
        xcb_get_property_cookie_t type;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    QList<Pending> pending;
    for (xcb_window_t w : std::as_const(candidates)) {
        if (seen.contains(w))
            continue;
        seen.insert(w);
        // Reads up to 32 entries of the type list; the origin is translated to root coordinates,
        // because a grandchild's geometry is relative to its parent.
        pending << Pending{w, xcb_get_property(x.get(), 0, w, type, XCB_ATOM_ATOM, 0, 32),
                           xcb_get_window_attributes(x.get(), w), xcb_get_geometry(x.get(), w),
                           xcb_translate_coordinates(x.get(), w, x.root(), 0, 0)};
    }
    std::optional<xcb_window_t> found;
    for (const Pending &p : std::as_const(pending)) {
        const auto types = owned(xcb_get_property_reply(x.get(), p.type, nullptr));
        const auto attributes = owned(xcb_get_window_attributes_reply(x.get(), p.attributes, nullptr));
        const auto geometry = owned(xcb_get_geometry_reply(x.get(), p.geometry, nullptr));
        const auto origin = owned(xcb_translate_coordinates_reply(x.get(), p.origin, nullptr));
        // Replies are still collected after a match, so none is left unread, but every later
        // window is skipped.
        if (found || !types || !attributes || !geometry || !origin || types->format != 32
            || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const QRect shown = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) & area;
        // At least nine tenths of the area must be shown: a 1920×1080 area (2,073,600 pixels)
        // needs 1,866,240. 64-bit math keeps the products from overflowing.
        if (qint64(shown.width()) * shown.height() * 10 < qint64(area.width()) * area.height() * 9)
            continue;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(types.get()));
        const int count = xcb_get_property_value_length(types.get()) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            // Any entry of the type list equal to the desktop type qualifies, not only the first.
            if (atoms[i] == desktop)
                found = p.window;
        }
    }
    if (!found)
        return std::nullopt;
    // A window without WM_CLASS yields an empty string, which still counts as found.
    return className(x, *found);
}

} // namespace X11DesktopWindow
