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

// At the top-right corner of `area`.
QPoint topRight(const QSize &size, const QRect &area);

} // namespace PopoverPlacement
