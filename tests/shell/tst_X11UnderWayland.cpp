// The program under a real Wayland compositor is in tst_OrvaneBinary.
#include "X11UnderWayland.h"

#include <gtest/gtest.h>

TEST(X11UnderWayland, OnlyWhenTheUserChoseNoPlatform)
{
    // An empty string stands for a variable that is left unset.
    const struct
    {
        const char *label, *wayland, *display, *platform;
        QStringList args;
        bool x11;
    } cases[] = {
        {"Wayland with XWayland", "wayland-0", ":0", "", {}, true},
        {"X11 session", "", ":0", "", {}, false},
        {"Wayland without XWayland", "wayland-0", "", "", {}, false},
        {"QT_QPA_PLATFORM chosen", "wayland-0", ":0", "wayland", {}, false},
        {"-platform chosen", "wayland-0", ":0", "", {QStringLiteral("-platform"), QStringLiteral("wayland")}, false},
        {"--platform chosen", "wayland-0", ":0", "", {QStringLiteral("--platform"), QStringLiteral("wayland")}, false},
        {"other arguments", "wayland-0", ":0", "", {QStringLiteral("--push"), QStringLiteral("-platform.json")}, true},
    };
    for (const auto &c : cases) {
        QProcessEnvironment env;
        // Empty values are skipped so the variable is absent from the environment rather than set
        // to an empty string.
        const auto put = [&](const char *name, const char *value) {
            if (*value)
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        put("WAYLAND_DISPLAY", c.wayland);
        put("DISPLAY", c.display);
        put("QT_QPA_PLATFORM", c.platform);
        // The cases expect true when both displays are set and no platform is chosen by variable
        // or by a -platform or --platform argument. An argument merely beginning with "-platform"
        // does not count as choosing one.
        EXPECT_EQ(X11UnderWayland::wanted(env, c.args), c.x11) << c.label;
    }
}
