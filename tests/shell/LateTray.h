#pragma once

#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

// An XEmbed tray host of the test's own (the system tray protocol over the test's X display), in
// a panel along the bottom of the screen, that takes each icon in and places it only a while
// after the icon asks to dock, as slow panels (Cinnamon's) do. Runs on the GUI thread: its events
// come while the test waits.
class LateTray : public QObject
{
public:
    static constexpr int panelHeight = 32;

    explicit LateTray(int placeAfterMs)
        : m_placeAfterMs(placeAfterMs)
        , m_c(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
        m_panel = xcb_generate_id(m_c);
        const uint32_t values[] = {0xd8d8d8, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_panel, m_root, 0, int16_t(m_screen.height() - panelHeight),
                          uint16_t(m_screen.width()), panelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_c, m_panel);
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_c, m_panel, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_panel;
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
        xcb_flush(m_c);
        m_events = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
        connect(m_events.get(), &QSocketNotifier::activated, this, &LateTray::readEvents);
    }
    ~LateTray() override
    {
        m_events.reset();
        xcb_disconnect(m_c);
    }

    QRect panel() const { return QRect(0, m_screen.height() - panelHeight, m_screen.width(), panelHeight); }
    // Where the tray puts the first icon, once it does: near the panel's right end.
    QRect iconPlace() const { return QRect(m_screen.width() - 100, m_screen.height() - panelHeight + 5, 22, 22); }
    bool hasPlacedIcon() const { return m_placed; }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    void readEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == m_opcode && message->data.data32[1] == 0 /* SYSTEM_TRAY_REQUEST_DOCK */) {
                    const xcb_window_t icon = message->data.data32[2];
                    QTimer::singleShot(m_placeAfterMs, this, [this, icon] { place(icon); });
                }
            }
            std::free(event);
        }
    }
    void place(xcb_window_t icon)
    {
        const QRect at = iconPlace();
        xcb_reparent_window(m_c, icon, m_panel, int16_t(at.x()), int16_t(at.y() - panel().y()));
        const uint32_t size[] = {uint32_t(at.width()), uint32_t(at.height())};
        xcb_configure_window(m_c, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_map_window(m_c, icon);
        xcb_flush(m_c);
        m_placed = true;
    }

    int m_placeAfterMs;
    xcb_connection_t *m_c;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_panel = XCB_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    QRect m_screen;
    bool m_placed = false;
    std::unique_ptr<QSocketNotifier> m_events;
};
