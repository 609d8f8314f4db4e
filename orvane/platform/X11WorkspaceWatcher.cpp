/*
 * Follows the current desktop number on an X connection of its own. The root's property changes
 * are selected and the socket is watched, and each batch of events that touches
 * _NET_CURRENT_DESKTOP leads to a fresh read. activeSpaceChanged is emitted only when the number
 * read differs from the one kept.
 */
#include "X11WorkspaceWatcher.h"

#include "Logging.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

X11WorkspaceWatcher::X11WorkspaceWatcher(QObject *parent)
    : WorkspaceWatcher(parent)
{
    if (!m_x.isValid())
        return;
    m_atom = m_x.atom("_NET_CURRENT_DESKTOP");
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Without this selection the server sends no PropertyNotify for the root, so no change would
    // ever be seen.
    xcb_change_window_attributes(m_x.get(), m_x.root(), XCB_CW_EVENT_MASK, &mask);
    m_current = readCurrentDesktop();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11WorkspaceWatcher::readEvents);
    // Events that arrived with the replies above wait in xcb's queue, not on the socket.
    readEvents();
}

X11WorkspaceWatcher::~X11WorkspaceWatcher() = default;

std::optional<quint32> X11WorkspaceWatcher::readCurrentDesktop()
{
    const auto bytes = m_x.property(m_x.root(), m_atom);
    if (!bytes || bytes->size() < int(sizeof(quint32)))
        return std::nullopt;
    quint32 value = 0;
    std::memcpy(&value, bytes->constData(), sizeof value);
    return value;
}

void X11WorkspaceWatcher::readEvents()
{
    // Reading the property may queue further events, hence the loop.
    for (;;) {
        bool touched = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x.get())) {
            // The top bit marks events that another client sent; masking it off lets those count
            // too.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == m_atom)
                touched = true;
            std::free(event);
        }
        // Once the connection is broken, the notifier is switched off so that readEvents is not
        // run for it again.
        if (xcb_connection_has_error(m_x.get())) {
            qCWarning(lcPlatform) << "the X connection for workspace changes broke";
            m_notifier->setEnabled(false);
            return;
        }
        if (!touched)
            return;
        const auto now = readCurrentDesktop();
        // A change from no value to a value, or from a value to none, counts as a change too.
        if (now != m_current) {
            m_current = now;
            emit activeSpaceChanged();
        }
    }
}
