#pragma once

#include "MonitorLayout.h"
#include "Result.h"

#include <QDBusConnection>
#include <QDBusMessage>


// GNOME's own account of its monitors: org.gnome.Mutter.DisplayConfig on the session bus, whose
// GetCurrentState gives every monitor's current mode and every logical monitor's position and
// scale, in the layout mode the compositor runs ("logical" under Wayland, "physical" under X11).
namespace MutterDisplayConfig {

constexpr char service[] = "org.gnome.Mutter.DisplayConfig";
constexpr char path[] = "/org/gnome/Mutter/DisplayConfig";
constexpr char interface[] = "org.gnome.Mutter.DisplayConfig";

// The layout Mutter reports. Fails when its answer is not one we can read, and with an empty
// reason when no Mutter answers on the bus (no fault: the desktop is another).
Result<MonitorLayout> currentLayout(const QDBusConnection &bus);

// The layout in one GetCurrentState reply; fails when the reply does not have its shape.
Result<MonitorLayout> parse(const QDBusMessage &reply);

} // namespace MutterDisplayConfig
