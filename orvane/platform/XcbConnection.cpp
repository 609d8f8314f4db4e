/*
 * Wraps an xcb connection of its own. The constructor connects to $DISPLAY and picks the screen
 * that it names, and a non-null screen is the validity flag. Most methods send one request, wait
 * for its reply and free it through the Reply pointer. sync() ends a batch of unchecked requests
 * with a round trip and turns the first error that comes back into a failure.
 */
#include "XcbConnection.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// xcb hands out replies allocated with malloc; this pointer frees them with std::free on every
// return path.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *r)
{
    return Reply<T>(r, &std::free);
}
} // namespace

XcbConnection::XcbConnection()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even on failure, so it is kept for the destructor,
    // while m_screen stays null and isValid() is false.
    if (xcb_connection_has_error(m_connection))
        return;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps the roots iterator to the screen number that $DISPLAY names, so ":0.1" gives one step.
    // When the setup lists fewer screens, rem runs out and m_screen stays null.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        m_screen = it.data;
}

XcbConnection::~XcbConnection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t XcbConnection::atom(const char *name)
{
    // With only_if_exists at 0 the server creates the atom when it is missing. A failed reply
    // gives XCB_ATOM_NONE.
    const auto r = reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<QByteArray> XcbConnection::property(xcb_window_t window, xcb_atom_t prop)
{
    // The length counts 32-bit units, so 1 << 24 allows up to 64 MiB in one reply.
    const auto cookie = xcb_get_property(m_connection, 0, window, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24);
    const auto r = reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    // An unset property answers with type NONE, which sets it apart from a set but empty one.
    if (!r || r->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
}

quint32 XcbConnection::property32(xcb_window_t window, xcb_atom_t prop)
{
    const auto cookie = xcb_get_property(m_connection, 0, window, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    const auto r = reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    // Reads one 32-bit unit. A value that is not format 32, or is shorter, reads as 0, the same as
    // a stored 0.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(r.get()));
}

void XcbConnection::setProperty(xcb_window_t window, xcb_atom_t prop, xcb_atom_t type, int format, const QByteArray &data)
{
    // The count is in elements of the format: 8 bytes at format 32 make 2 elements, and a trailing
    // partial element is dropped.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, prop, type, uint8_t(format),
                        uint32_t(data.size() / (format / 8)), data.constData());
}

void XcbConnection::setProperty32(xcb_window_t window, xcb_atom_t prop, xcb_atom_t type, quint32 value)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, prop, type, 32, 1, &value);
}

QList<XcbConnection::Monitor> XcbConnection::monitors()
{
    QList<Monitor> out;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_connection, &xcb_randr_id);
    if (!ext || !ext->present)
        return out;
    // The argument 1 asks for active monitors only.
    const auto r = reply(xcb_randr_get_monitors_reply(m_connection, xcb_randr_get_monitors(m_connection, root(), 1), nullptr));
    if (!r)
        return out;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t *m = it.data;
        const auto name = reply(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, m->name), nullptr));
        Monitor monitor;
        if (name)
            monitor.name = QString::fromUtf8(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        monitor.rect = QRect(m->x, m->y, m->width, m->height);
        out << monitor;
    }
    return out;
}

MonitorLayout XcbConnection::monitorLayout()
{
    MonitorLayout layout;
    for (const Monitor &m : monitors())
        layout.monitors << MonitorLayout::Monitor{m.name, m.rect, 0, m.rect.size()};
    return layout;
}

std::optional<XcbConnection::Geometry> XcbConnection::geometry(xcb_drawable_t drawable)
{
    if (drawable == XCB_NONE)
        return std::nullopt;
    const auto r = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, drawable), nullptr));
    if (!r)
        return std::nullopt;
    return Geometry{QSize(r->width, r->height), r->depth};
}

Result<void> XcbConnection::sync()
{
    // A round trip makes every earlier error arrive; errors of unchecked requests come as events.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    Result<void> result;
    if (xcb_connection_has_error(m_connection))
        result = Failure{QStringLiteral("the connection to the X server broke")};
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // Only the first error is kept, yet every queued event is drained and freed, and events
        // that are not errors are dropped.
        if (event->response_type == 0 && result) {
            const auto *e = reinterpret_cast<xcb_generic_error_t *>(event);
            result = Failure{QStringLiteral("X error %1 (request %2.%3)").arg(e->error_code).arg(e->major_code).arg(e->minor_code)};
        }
        free(event);
    }
    return result;
}
