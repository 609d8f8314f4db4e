/*
 * Lists every window below the root, depth-first: each child is added before its own children are
 * walked, so a parent always comes before its descendants. For each window it reads the WM_CLASS
 * class, whether the window is viewable, and its rectangle in root coordinates. A reply that fails
 * leaves that field at its default. Every reply is released with std::free.
 */
#pragma once

#include "XcbConnection.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdlib>
#include <functional>

// The X windows of the display as a test sees them from outside: WM_CLASS, place on the root
// window and whether they are viewable.
struct X11Window
{
    xcb_window_t id = XCB_NONE;
    QString wmClass; // the class part of WM_CLASS
    QRect rect;      // in root coordinates
    bool viewable = false;
};

inline QList<X11Window> x11Windows(XcbConnection &x)
{
    QList<X11Window> out;
    const xcb_atom_t wmClassAtom = XCB_ATOM_WM_CLASS;
    // The lambda is held in a std::function so that it can call itself.
    std::function<void(xcb_window_t)> walk = [&](xcb_window_t parent) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr);
        // A null reply skips this window's whole subtree.
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            X11Window w;
            w.id = children[i];
            if (auto cls = x.property(w.id, wmClassAtom)) {
                // WM_CLASS holds the instance and then the class, each ending in NUL. "app\0App\0"
                // splits into "app", "App" and "", so the class is "App". value(1) gives an empty
                // string when there is no second part.
                const QList<QByteArray> parts = cls->split('\0');
                w.wmClass = QString::fromLatin1(parts.value(1));
            }
            if (auto *attributes = xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), w.id), nullptr)) {
                w.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
            }
            if (auto *geometry = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), w.id), nullptr)) {
                if (auto *t = xcb_translate_coordinates_reply(
                        x.get(), xcb_translate_coordinates(x.get(), w.id, x.root(), 0, 0), nullptr)) {
                    w.rect = QRect(t->dst_x, t->dst_y, geometry->width, geometry->height);
                    std::free(t);
                }
                std::free(geometry);
            }
            out << w;
            walk(w.id);
        }
        std::free(tree);
    };
    walk(x.root());
    return out;
}
