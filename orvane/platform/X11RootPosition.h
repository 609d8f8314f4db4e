#pragma once

#include <QPoint>
#include <QWindow>

#include <optional>

// Where a window really lies on the X root window. Qt keeps positions relative to the parent it
// knows of, so a window that another client has reparented (a tray icon embedded by the tray)
// reads as sitting at its parent's origin; the X server knows better.
namespace X11RootPosition {
// The window's top-left corner in root coordinates (device-independent pixels); none off X11.
std::optional<QPoint> of(const QWindow *window);
// Whether another client (a tray) has taken the window into a window of its own; false off X11.
bool isReparented(const QWindow *window);
// Whether the window and every window it lies in are mapped, so that it shows where it lies; a
// window mapped inside a parent that is not yet mapped is not. False off X11.
bool isViewable(const QWindow *window);
// Whether one of the windows the window lies in is a panel's (_NET_WM_WINDOW_TYPE_DOCK), as a
// tray icon a panel has taken in does; false off X11.
bool liesInDock(const QWindow *window);
} // namespace X11RootPosition
