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
    const int y = anchorInLowerHalf ? anchor.top() - gap - size.height() : anchor.bottom() + 1 + gap;
    return {clampInto(x, area.left(), area.right() + 1 - size.width()),
            clampInto(y, area.top(), area.bottom() + 1 - size.height())};
}

QPoint topRight(const QSize &size, const QRect &area)
{
    return {std::max(area.left(), area.right() + 1 - size.width()), area.top()};
}

} // namespace PopoverPlacement
