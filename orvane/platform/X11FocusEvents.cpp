#include "X11FocusEvents.h"

#include "QtXcb.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

X11FocusEvents::X11FocusEvents(QWindow *window)
    : m_window(window)
{
    m_connection = QtXcb::connection();
    if (m_connection)
        qGuiApp->installNativeEventFilter(this);
}

X11FocusEvents::~X11FocusEvents()
{
    if (m_connection && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

void X11FocusEvents::mark()
{
    if (!m_connection)
        return;
    // Every event carries the sequence number of the last of our requests the server had handled
    // when it made the event: events made before this request are older than the mark.
    m_mark = xcb_no_operation(m_connection).sequence;
    m_focus = Focus::NotYet;
}

std::optional<bool> X11FocusEvents::lostFocusSinceMark() const
{
    if (!m_connection)
        return std::nullopt;
    return m_focus == Focus::Lost;
}

bool X11FocusEvents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_window || !m_window->handle() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    // Focus-in and focus-out events share one layout.
    const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
    // A report that only follows the pointer is no change of the window's focus (Qt passes it by too).
    if (focus->event != xcb_window_t(m_window->winId()) || focus->detail == XCB_NOTIFY_DETAIL_POINTER
        || qint32(event->full_sequence - m_mark) < 0)
        return false;
    if (type == XCB_FOCUS_IN)
        m_focus = Focus::Had;
    else if (m_focus == Focus::Had)
        m_focus = Focus::Lost;
    return false; // Qt handles it as ever
}
