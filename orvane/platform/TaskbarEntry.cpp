/*
 * Switches a window between a normal window and a tool window, and on X11 also sets or clears the
 * skip-taskbar and skip-pager states. apply() first changes Qt's window type flags. Then, when an
 * xcb connection exists, setSkipStates either asks the window manager (for a mapped window) or
 * rewrites the _NET_WM_STATE property directly (for an unmapped one). isSkippedByTaskbar reads
 * that property back.
 */
#include "TaskbarEntry.h"

#include "QtXcb.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

void setSkipStates(xcb_connection_t *c, QWindow *window, bool skip)
{
    // winId() creates the native window if it has none yet, so the id is valid in both branches.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t netWmState = QtXcb::atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipAtoms[] = {QtXcb::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), QtXcb::atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (window->isVisible()) {
        // A mapped window asks the window manager (EWMH): 1 adds, 0 removes; source 1 = application.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = netWmState;
        message.data.data32[0] = skip ? 1 : 0;
        message.data.data32[1] = skipAtoms[0];
        message.data.data32[2] = skipAtoms[1];
        message.data.data32[3] = 1;
        // The message goes to the first screen's root window, with the substructure masks that
        // EWMH window managers select on the root.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    } else {
        // An unmapped window carries the states itself; Qt keeps the atoms it did not set when it
        // maps the window.
        QList<xcb_atom_t> atoms = QtXcb::atoms(c, id, netWmState);
        // Each atom is removed before it is re-added, so it appears at most once whether or not it
        // was already present.
        for (xcb_atom_t a : skipAtoms) {
            atoms.removeAll(a);
            if (skip)
                atoms.append(a);
        }
        // Replace mode writes back the whole edited list, so the window's other states are kept.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                            atoms.constData());
    }
    xcb_flush(c);
}

} // namespace

namespace TaskbarEntry {

void apply(QWindow *window, bool inTaskbar)
{
    // Keeps all non-type flags, such as frameless or stays-on-top, and swaps only the type bits.
    const Qt::WindowFlags type = inTaskbar ? Qt::Window : Qt::Tool;
    window->setFlags((window->flags() & ~Qt::WindowType_Mask) | type);
    // Without an xcb connection, as under a Wayland platform, only the flags change.
    if (xcb_connection_t *c = QtXcb::connection())
        setSkipStates(c, window, !inTaskbar);
}

bool isSkippedByTaskbar(QWindow *window)
{
    xcb_connection_t *c = QtXcb::connection();
    // False when there is no X connection.
    return c && QtXcb::atoms(c, xcb_window_t(window->winId()), QtXcb::atom(c, "_NET_WM_STATE")).contains(QtXcb::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
}

} // namespace TaskbarEntry
