#include "X11UnderWayland.h"

namespace X11UnderWayland {

bool wanted(const QProcessEnvironment &env, const QStringList &args)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return false;
    for (const QString &arg : args) {
        if (arg == u"-platform" || arg == u"--platform")
            return false;
    }
    return !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() && !env.value(QStringLiteral("DISPLAY")).isEmpty();
}

void apply(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (wanted(QProcessEnvironment::systemEnvironment(), args))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace X11UnderWayland
