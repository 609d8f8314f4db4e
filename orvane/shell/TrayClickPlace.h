#pragma once

#include "MonitorLayout.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

// Where a StatusNotifierItem host's click lies on our screens. A host gives the place in its own
// global coordinates: GNOME Shell in the compositor's layout (Mutter's logical or physical
// layout), which XWayland and Qt's scaling may draw differently; X11 panels in the same
// coordinates as ours.
namespace TrayClickPlace {

// One screen: its rectangle as the host counts it and as Qt does.
struct Screen
{
    QRect host;
    QRect global;
};

// `hostPoint` on our screens: the same place, in proportion, on the screen whose host rectangle
// holds it. None for (0, 0), which hosts send when they know no place, and for a point off every
// screen.
std::optional<QPoint> toGlobal(const QPoint &hostPoint, const QList<Screen> &screens);

// Whether the host may count in a layout of its own: we are an X11 client under a Wayland
// compositor. Under X11 the panels count as we do.
bool hostHasOwnLayout();

// The screens now, each matched with its monitor in `hostLayout` (the compositor's, as Mutter's
// DisplayConfig describes it); screens it does not describe, or all with an empty one, count as
// Qt counts them.
QList<Screen> currentScreens(const MonitorLayout &hostLayout);

} // namespace TrayClickPlace
