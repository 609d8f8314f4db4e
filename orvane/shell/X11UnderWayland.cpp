/*
 * Chooses the Qt platform before the application object exists. Under a Wayland session that also
 * names an X display and where no platform was chosen, it asks for xcb if the display opens, else
 * wayland. The choice is written to QT_QPA_PLATFORM.
 */
#include "X11UnderWayland.h"

#include "Logging.h"

#include <xcb/xcb.h>

namespace X11UnderWayland {

namespace {
// Any -platform or --platform argument counts, whatever value follows it.
bool platformChosen(const QProcessEnvironment &env, const QStringList &args)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return true;
    for (const QString &arg : args) {
        if (arg == u"-platform" || arg == u"--platform")
            return true;
    }
    return false;
}
} // namespace

bool wanted(const QProcessEnvironment &env, const QStringList &args)
{
    return !platformChosen(env, args) && !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        && !env.value(QStringLiteral("DISPLAY")).isEmpty();
}

QByteArray platform(const QProcessEnvironment &env, const QStringList &args, bool xDisplayOpens)
{
    // Without a Wayland session nothing is set and Qt picks as usual.
    if (platformChosen(env, args) || env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return {};
    // E.g. WAYLAND_DISPLAY and DISPLAY set with the display opening gives "xcb"; DISPLAY empty, or
    // the display not opening, gives "wayland".
    return wanted(env, args) && xDisplayOpens ? QByteArrayLiteral("xcb") : QByteArrayLiteral("wayland");
}

bool displayOpens(const QByteArray &display)
{
    if (display.isEmpty())
        return false;
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const bool opens = c && !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return opens;
}

void apply(int argc, char *argv[])
{
    QStringList args;
    // argv[0] is the program, not an argument.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QByteArray display = qgetenv("DISPLAY");
    // Opening the display is asked only where the answer matters (it starts XWayland on demand).
    const bool opens = wanted(env, args) && displayOpens(display);
    const QByteArray chosen = platform(env, args, opens);
    if (chosen.isEmpty())
        return;
    if (chosen == "wayland") {
        qCWarning(lcShell).noquote()
            << (display.isEmpty() ? QStringLiteral("no X display is named (DISPLAY is empty)")
                                  : QStringLiteral("the X display %1 cannot be opened").arg(QString::fromLocal8Bit(display)))
            << QStringLiteral("- running as a Wayland client: the popover goes where the compositor puts it");
    }
    // Set only in this process's environment, where Qt reads it when the application is made.
    qputenv("QT_QPA_PLATFORM", chosen);
}

} // namespace X11UnderWayland
