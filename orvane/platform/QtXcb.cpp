/*
 * Thin helpers over XCB: Qt's own X connection when running on xcb, and atom lookups and ATOM-list
 * property reads that each wait for their reply and free it.
 */
#include "QtXcb.h"

#include <QGuiApplication>

#include <cstdlib>

namespace QtXcb {

xcb_connection_t *connection()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

QList<xcb_atom_t> atoms(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> held;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is in bytes; the format check guarantees 32-bit items, so dividing by 4
        // gives the atom count.
        held = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return held;
}

} // namespace QtXcb
