#pragma once

#include "MonitorLayout.h"
#include "Result.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <xcb/xcb.h>

// A connection of our own to the X server ($DISPLAY), for work off the GUI thread: Qt's
// connection belongs to the GUI thread. Disconnects when destroyed.
class XcbConnection
{
public:
    struct Monitor
    {
        QString name;
        QRect rect;
    };

    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    bool isValid() const { return m_screen != nullptr; }
    xcb_connection_t *get() const { return m_connection; }
    xcb_screen_t *screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen ? m_screen->root : XCB_NONE; }

    xcb_atom_t atom(const char *name);
    // The raw bytes of a property of any type, or nothing when it is not set.
    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t property);
    // A property holding one 32-bit value (a PIXMAP, a CARDINAL), or 0.
    quint32 property32(xcb_window_t window, xcb_atom_t property);
    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format, const QByteArray &data);
    void setProperty32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint32 value);

    // The RandR monitors of the root window (active ones), in the server's order.
    QList<Monitor> monitors();
    // The same monitors as a layout in device pixels (X does not know their scale).
    MonitorLayout monitorLayout();

    // Whether a drawable with this id exists, and its size and depth.
    struct Geometry
    {
        QSize size;
        int depth = 0;
    };
    std::optional<Geometry> geometry(xcb_drawable_t drawable);

    // Waits for the server to handle everything sent so far; fails (with the first error) when
    // one of those requests failed.
    Result<void> sync();

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
