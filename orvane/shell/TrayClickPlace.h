#pragma once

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

// The screens now: under a Wayland compositor that describes its layout (Mutter's
// DisplayConfig) each screen is matched with its monitor there; otherwise the host's coordinates
// are Qt's.
QList<Screen> currentScreens();

} // namespace TrayClickPlace
