/*
 * Positions are worked out from rectangles alone, in global coordinates. The popover is centred on
 * its anchor and kept inside the area, the tray's likely corner is guessed from the room panels
 * take off the screen, and an icon on a panel is told apart from one the tray shows elsewhere for
 * a moment. QRect's right() and bottom() are inclusive, so the code adds 1 wherever it needs the
 * first pixel past an edge.
 */
#include "PopoverPlacement.h"

#include <algorithm>

namespace PopoverPlacement {

namespace {
// Into [low, high]; when the area is too small for the popover, only its top-left corner is kept
// inside, so that it still starts next to the icon.
int clampInto(int value, int low, int high)
{
    return high < low ? std::max(value, low) : std::clamp(value, low, high);
}
} // namespace

QPoint near(const QRect &anchor, const QSize &size, const QRect &area)
{
    const bool anchorInLowerHalf = anchor.center().y() > area.center().y();
    const int x = anchor.center().x() - size.width() / 2;
    // For an anchor at 1000,0 of 20x20 and a 280x630 popover, the centre x is 1009, so x = 1009 -
    // 140 = 869; the anchor is in the upper half, so y = 19 + 1 + 4 = 24.
    const int y = anchorInLowerHalf ? anchor.top() - gap - size.height() : anchor.bottom() + 1 + gap;
    return {clampInto(x, area.left(), area.right() + 1 - size.width()),
            clampInto(y, area.top(), area.bottom() + 1 - size.height())};
}

QRect panelEnd(const QRect &screen, const QRect &available)
{
    // Each value is the thickness panels take off that edge; the widest edge is taken to hold the
    // tray, with top winning a tie, then bottom, left, right.
    const int top = available.top() - screen.top();
    const int bottom = screen.bottom() - available.bottom();
    const int left = available.left() - screen.left();
    const int right = screen.right() - available.right();
    const int widest = std::max({top, bottom, left, right});
    QPoint at(available.right(), available.top()); // the top-right corner
    // On a 1920x1080 screen with a 30-pixel top panel, top is 30 and the anchor lands at 1919,29,
    // the panel's last row.
    if (widest > 0 && widest == top) {
        at.ry() -= 1; // in the panel
    } else if (widest > 0) {
        if (widest == bottom)
            at = {available.right(), available.bottom() + 1};
        else if (widest == left)
            at = {available.left() - 1, available.bottom()};
        else if (widest == right)
            at = {available.right() + 1, available.bottom()};
    }
    return QRect(at, QSize(1, 1));
}

bool isOnPanel(const QRect &icon, const QRect &screen, const QRect &available, bool inDock)
{
    if (icon.isEmpty() || !screen.contains(icon))
        return false;
    if (!available.intersects(icon))
        return true; // in a panel's strut
    // Inside the room left to windows, only a docked icon near an edge counts: on a screen from 0
    // to 1079 high, its bottom must be under 48 or its top over 1031.
    return inDock
        && (icon.bottom() < screen.top() + panelBand || icon.top() > screen.bottom() - panelBand
            || icon.right() < screen.left() + panelBand || icon.left() > screen.right() - panelBand);
}

QPoint topRight(const QSize &size, const QRect &area)
{
    // When the area is narrower than the popover, std::max pins it to the area's left edge instead
    // of letting it start outside.
    return {std::max(area.left(), area.right() + 1 - size.width()), area.top()};
}

} // namespace PopoverPlacement
