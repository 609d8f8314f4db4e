#pragma once

#include <QList>

#include <xcb/xcb.h>

namespace QtXcb {
// Qt's own connection to the X server, for requests that must be ordered with Qt's own (about a
// window Qt has just made, or events Qt reads); none off X11. GUI thread.
xcb_connection_t *connection();

// The atom of that name (made when the server has none yet); XCB_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t *c, const char *name);
// The atoms a window's property of type ATOM holds (_NET_WM_STATE, _NET_WM_WINDOW_TYPE); none when unset.
QList<xcb_atom_t> atoms(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property);
} // namespace QtXcb
