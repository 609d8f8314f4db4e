#pragma once

#include <QRect>
#include <QString>

#include <optional>

class XcbConnection;

// A desktop program's own window over the X root window (LXQt's pcmanfm-qt, LXDE, Deepin, a file
// manager's desktop): a mapped window of type _NET_WM_WINDOW_TYPE_DESKTOP. Where one is shown, a
// picture set on the root window is hidden behind it.
namespace X11DesktopWindow {

// The class name (WM_CLASS) of the first such window that covers (nine tenths of) `area` of the
// root, an empty text when it has none, or nothing when no desktop window covers it: a small
// window of that type (conky's, a desklet) hides nothing. Looks among the window manager's
// clients (_NET_CLIENT_LIST) and the root's children and grandchildren (a desktop without a
// window manager, or inside a frame).
std::optional<QString> find(XcbConnection &x, const QRect &area);

} // namespace X11DesktopWindow
