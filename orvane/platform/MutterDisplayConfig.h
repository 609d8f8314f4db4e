#pragma once

#include "MonitorLayout.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <optional>

// GNOME's own account of its monitors: org.gnome.Mutter.DisplayConfig on the session bus, whose
// GetCurrentState gives every monitor's current mode and every logical monitor's position and
// scale, in the layout mode the compositor runs ("logical" under Wayland, "physical" under X11).
namespace MutterDisplayConfig {

constexpr char service[] = "org.gnome.Mutter.DisplayConfig";
constexpr char path[] = "/org/gnome/Mutter/DisplayConfig";
constexpr char interface[] = "org.gnome.Mutter.DisplayConfig";

// The layout Mutter reports, or nothing when no Mutter answers on the bus (or its answer is not
// one we can read; then `error` says why).
std::optional<MonitorLayout> currentLayout(const QDBusConnection &bus, QString *error = nullptr);

// The layout in one GetCurrentState reply, or nothing when the reply does not have its shape.
std::optional<MonitorLayout> parse(const QDBusMessage &reply, QString *error);

} // namespace MutterDisplayConfig
