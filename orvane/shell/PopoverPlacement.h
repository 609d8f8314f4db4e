#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the popover goes, in global screen coordinates.
namespace PopoverPlacement {

inline constexpr int gap = 4; // between the tray icon and the popover
// How far from a screen's edge the icons of a panel that keeps no room for itself lie (trayer,
// a panel that hides itself): the width of the tallest common panels.
inline constexpr int panelBand = 48;

// Centred under `anchor` (the tray icon, or a 1x1 rectangle at the cursor); over it instead when
// the anchor lies in the lower half of `area` (a panel at the bottom); then moved inside `area`
// (a popover taller or wider than the area keeps its top-left corner in it, next to the anchor).
QPoint near(const QRect &anchor, const QSize &size, const QRect &area);

// Where the tray most likely is when no one says: a 1x1 anchor at the far end of the panel that
// `available` leaves out of `screen` (a top or bottom panel at its right end, a side panel at its
// bottom end), or at the top-right corner when no panel takes room.
QRect panelEnd(const QRect &screen, const QRect &available);

// Whether a tray icon at `icon` lies on a panel of the screen `screen`, where `available` is the
// room the desktop leaves to windows: inside the room a panel keeps for itself (its strut), or,
// `inDock` (held in a panel's window), within `panelBand` of one of the screen's edges. A tray
// lays new icons out in steps, some of them elsewhere: Cinnamon's shows a new icon in the
// screen's top-left corner for a moment before it moves it into its panel.
bool isOnPanel(const QRect &icon, const QRect &screen, const QRect &available, bool inDock);

// At the top-right corner of `area`.
QPoint topRight(const QSize &size, const QRect &area);

} // namespace PopoverPlacement
