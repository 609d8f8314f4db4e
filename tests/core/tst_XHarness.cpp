// test-options: xvfb monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0
#include "QtPrinters.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// The harness gives this test its own X display with two virtual monitors.
TEST(XHarness, TwoMonitorsAppearAsTwoScreens)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QStringList names;
    for (QScreen *s : QGuiApplication::screens())
        names << s->name();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("HDMI-1"), QStringLiteral("eDP-1")}));
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->name() == QStringLiteral("eDP-1"))
            EXPECT_EQ(s->geometry(), QRect(0, 0, 1280, 800));
        else
            EXPECT_EQ(s->geometry(), QRect(1280, 0, 640, 480));
    }
}
