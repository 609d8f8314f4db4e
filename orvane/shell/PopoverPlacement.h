#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the popover goes, in global screen coordinates.
namespace PopoverPlacement {

inline constexpr int gap = 4; // between the tray icon and the popover

// Centred under `anchor` (the tray icon, or a 1x1 rectangle at the cursor); over it instead when
// the anchor lies in the lower half of `area` (a panel at the bottom); then moved inside `area`
// (a popover taller or wider than the area keeps its top-left corner in it, next to the anchor).
QPoint near(const QRect &anchor, const QSize &size, const QRect &area);

// Where the tray most likely is when no one says: a 1x1 anchor at the far end of the panel that
// `available` leaves out of `screen` (a top or bottom panel at its right end, a side panel at its
// bottom end), or at the top-right corner when no panel takes room.
QRect panelEnd(const QRect &screen, const QRect &available);

// At the top-right corner of `area`.
QPoint topRight(const QSize &size, const QRect &area);

} // namespace PopoverPlacement
