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

// The layout Mutter reports, waiting for it. Fails when its answer is not one we can read, and
// with an empty reason when no Mutter answers on the bus (no fault: the desktop is another).
// The program keeps the layout in MutterDisplayLayout instead, which never waits.
Result<MonitorLayout> currentLayout(const QDBusConnection &bus);
// The same, asked of `destination` (the unique name that owns Mutter's name).
Result<MonitorLayout> currentLayout(const QDBusConnection &bus, const QString &destination);

// The GetCurrentState call to `destination`.
QDBusMessage stateCall(const QString &destination);

// The layout in one GetCurrentState reply; fails when the reply does not have its shape.
Result<MonitorLayout> parse(const QDBusMessage &reply);

} // namespace MutterDisplayConfig
