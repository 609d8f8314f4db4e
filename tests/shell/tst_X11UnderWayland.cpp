// test-options: xvfb own-main
#include "AppPaths.h"
#include "TestSandbox.h"
#include "X11UnderWayland.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(X11UnderWayland, OnlyWhenTheUserChoseNoPlatform)
{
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
        const auto put = [&](const char *name, const char *value) {
            if (*value)
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        put("WAYLAND_DISPLAY", c.wayland);
        put("DISPLAY", c.display);
        put("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(X11UnderWayland::wanted(env, c.args), c.x11) << c.label;
    }
}

// The program itself, started in a Wayland session with no platform chosen (the way the
// autostart entry starts it), came up as an X11 client.
TEST(X11UnderWayland, TheApplicationRunsOnX11)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

int main(int argc, char **argv)
{
    TestSandbox::ensure();
    // A Wayland session whose compositor Qt would pick on its own (and here cannot reach).
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("WAYLAND_DISPLAY", "orvane-test-no-compositor");
    X11UnderWayland::apply(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    return RUN_ALL_TESTS();
}
