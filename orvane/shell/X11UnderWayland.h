#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// Orvane places its popover under the tray icon, which a Wayland client cannot do: under a
// Wayland session that also offers X11 (XWayland) it runs as an X11 client by itself, unless the
// user chose a platform (QT_QPA_PLATFORM or -platform). When the X display cannot be opened
// (XWayland missing or failing to start) it runs as a Wayland client instead of stopping: Qt would
// otherwise pick X11 on GNOME and abort. Must run before the application object exists.
namespace X11UnderWayland {

// Whether the process should pick the X11 platform, given its environment and arguments.
bool wanted(const QProcessEnvironment &env, const QStringList &args);

// The platform to ask for: "xcb" when wanted and the X display opens, "wayland" under a Wayland
// session (no platform chosen) whose X display does not open or is not named, else none (empty).
QByteArray platform(const QProcessEnvironment &env, const QStringList &args, bool xDisplayOpens);

// Whether the X display named by `display` accepts a connection now.
bool displayOpens(const QByteArray &display);

// Sets QT_QPA_PLATFORM for this process as platform() says, and logs why it runs under Wayland.
void apply(int argc, char *argv[]);

} // namespace X11UnderWayland
