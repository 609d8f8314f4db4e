#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Orvane places its popover under the tray icon, which a Wayland client cannot do: under a
// Wayland session that also offers X11 (XWayland) it runs as an X11 client by itself, unless the
// user chose a platform (QT_QPA_PLATFORM or -platform). Must run before the application object
// exists.
namespace X11UnderWayland {

// Whether the process should pick the X11 platform, given its environment and arguments.
bool wanted(const QProcessEnvironment &env, const QStringList &args);

// Sets QT_QPA_PLATFORM=xcb for this process when wanted.
void apply(int argc, char *argv[]);

} // namespace X11UnderWayland
