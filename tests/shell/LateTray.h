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
// a panel along the bottom of the screen, that places each icon only a while after the icon asks
// to dock, as slow panels do. Runs on the GUI thread: its events come while the test waits.
class LateTray : public QObject
{
public:
    static constexpr int panelHeight = 32;

    enum class Embedding {
        // The icon is taken into the panel when it is placed.
        WhenPlaced,
        // The icon is taken at once into a window of the tray's own, mapped inside it while that
        // window is not; halfway to its placing the tray maps that window in the screen's
        // top-left corner, then moves it into place over the panel, which keeps its room in the
        // work area (Cinnamon's way).
        AtOnce,
        // The icon is taken at once into a window of the tray's own that already lies at the icon's
        // place over the panel, mapped inside it while that window is not; the tray maps that
        // window when it places the icon.
        AtOnceInPlace,
    };
    // Places an icon only when placeNow() says so.
    static constexpr int whenTold = -1;

    explicit LateTray(int placeAfterMs, Embedding embedding = Embedding::WhenPlaced)
        : m_placeAfterMs(placeAfterMs)
        , m_embedding(embedding)
        , m_c(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_visual = screen->root_visual;
        m_screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
        m_iconPlace = QRect(m_screen.width() - 100, m_screen.height() - panelHeight + 5, 22, 22);
        m_panel = xcb_generate_id(m_c);
        const uint32_t values[] = {0xd8d8d8, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_panel, m_root, 0, int16_t(m_screen.height() - panelHeight),
                          uint16_t(m_screen.width()), panelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        // A panel, as panels say of their windows.
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        xcb_map_window(m_c, m_panel);
        if (keepsRoom()) {
            const uint32_t workArea[] = {0, 0, uint32_t(m_screen.width()), uint32_t(m_screen.height() - panelHeight)};
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4, workArea);
        }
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
        xcb_delete_property(m_c, m_root, atom("_NET_WORKAREA"));
        xcb_flush(m_c);
        xcb_disconnect(m_c);
    }

    QRect panel() const { return QRect(0, m_screen.height() - panelHeight, m_screen.width(), panelHeight); }
    // Where the tray puts the icon, once it does: first near the panel's right end.
    QRect iconPlace() const { return m_iconPlace; }
    bool hasPlacedIcon() const { return m_placed; }
    // Whether the panel keeps its room in the work area.
    bool keepsRoom() const { return m_embedding != Embedding::WhenPlaced; }
    // Whether an icon has asked to dock.
    bool hasIcon() const { return m_icon != XCB_NONE; }
    // Places the icon that asked to dock; the X server has done so on return.
    void placeNow()
    {
        place();
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    // Moves the placed icon along the panel, as a tray does when other icons come in beside it;
    // the X server has done so on return.
    void moveIconBy(int dx)
    {
        m_iconPlace.translate(dx, 0);
        const QPoint at = m_socket != XCB_NONE ? m_iconPlace.topLeft() : m_iconPlace.topLeft() - panel().topLeft();
        const uint32_t position[] = {uint32_t(at.x()), uint32_t(at.y())};
        xcb_configure_window(m_c, m_socket != XCB_NONE ? m_socket : m_icon, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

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
                    m_icon = message->data.data32[2];
                    if (m_embedding != Embedding::WhenPlaced)
                        takeIn(m_embedding == Embedding::AtOnce ? QPoint(0, 0) : m_iconPlace.topLeft());
                    if (m_placeAfterMs != whenTold) {
                        if (m_embedding == Embedding::AtOnce)
                            QTimer::singleShot(m_placeAfterMs / 2, this, [this] { showInTheCorner(); });
                        QTimer::singleShot(m_placeAfterMs, this, [this] { place(); });
                    }
                }
            }
            std::free(event);
        }
    }
    void takeIn(const QPoint &at)
    {
        m_socket = xcb_generate_id(m_c);
        const uint32_t values[] = {0xd8d8d8, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_socket, m_root, int16_t(at.x()), int16_t(at.y()), uint16_t(m_iconPlace.width()),
                          uint16_t(m_iconPlace.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_reparent_window(m_c, m_icon, m_socket, 0, 0);
        xcb_map_window(m_c, m_icon);
        xcb_flush(m_c);
    }
    void showInTheCorner()
    {
        xcb_map_window(m_c, m_socket);
        xcb_flush(m_c);
    }
    void place()
    {
        const QRect at = m_iconPlace;
        const uint32_t size[] = {uint32_t(at.width()), uint32_t(at.height())};
        if (m_socket != XCB_NONE) {
            const uint32_t geometry[] = {uint32_t(at.x()), uint32_t(at.y()), size[0], size[1]};
            xcb_configure_window(m_c, m_socket, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
            xcb_configure_window(m_c, m_icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_map_window(m_c, m_socket);
        } else {
            xcb_reparent_window(m_c, m_icon, m_panel, int16_t(at.x()), int16_t(at.y() - panel().y()));
            xcb_configure_window(m_c, m_icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_map_window(m_c, m_icon);
        }
        xcb_flush(m_c);
        m_placed = true;
    }

    int m_placeAfterMs;
    Embedding m_embedding;
    xcb_connection_t *m_c;
    xcb_window_t m_root = XCB_NONE;
    xcb_visualid_t m_visual = 0;
    xcb_window_t m_panel = XCB_NONE;
    xcb_window_t m_icon = XCB_NONE;
    xcb_window_t m_socket = XCB_NONE; // the tray's window that holds the icon, when it has one
    QRect m_iconPlace;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    QRect m_screen;
    bool m_placed = false;
    std::unique_ptr<QSocketNotifier> m_events;
};
