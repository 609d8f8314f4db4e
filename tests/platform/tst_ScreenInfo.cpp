/*
 * Tests the screen helpers that need no display. ScreenInfo::flipped turns a top-left desktop
 * rectangle into a frame whose origin is the main screen's bottom-left corner, and
 * isBuiltInConnector tells panel connector names apart. DrmConnectors reads a sysfs-like tree that
 * writeSysfs lays out in a temporary directory: one folder per connector, holding a status file
 * and a modes file. Next to them go card0 and renderD128, which are not connectors, so the reader
 * has to skip them.
 */
#include "QtPrinters.h"
#include "DrmConnectors.h"
#include "ScreenInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// x is taken relative to the main screen, and y is the main screen's bottom minus the rectangle's
// bottom. For 0,37,1512,885 the bottom is 922, so y is 982 - 922 = 60; a screen below, from 982 to
// 2062, gets -1080; one above-left, ending at 0, gets 982.
TEST(ScreenInfo, FramesAreBottomLeftFromTheMainScreen)
{
    const QRect main(0, 0, 1512, 982);
    const struct { QRect rect; QRectF frame; } cases[] = {
        {main, {0, 0, 1512, 982}},
        {{0, 37, 1512, 885}, {0, 60, 1512, 885}},      // menu bar above, dock below
        {{1512, 0, 1920, 1080}, {1512, -98, 1920, 1080}}, // right of it, tops aligned
        {{0, 982, 1920, 1080}, {0, -1080, 1920, 1080}},   // below it
        {{-1280, -1024, 1280, 1024}, {-1280, 982, 1280, 1024}}, // above-left of it
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScreenInfo::flipped(c.rect, main), c.frame) << qtDebugText(c.rect);
    // A main screen away from the desktop's origin still has its bottom-left at (0, 0).
    EXPECT_EQ(ScreenInfo::flipped(QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)), QRectF(0, 0, 800, 600));
}

// The match is case-sensitive ("edp-1" is not a panel), and an empty name is not one either.
TEST(ScreenInfo, BuiltInConnectorNames)
{
    const struct { const char *name; bool builtIn; } cases[] = {
        {"eDP-1", true}, {"eDP1", true}, {"LVDS-1", true}, {"LVDS1", true}, {"DSI-1", true},
        {"HDMI-1", false}, {"DP-1", false}, {"DP-1-1", false}, {"VGA-1", false}, {"XWAYLAND0", false},
        {"", false}, {"edp-1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScreenInfo::isBuiltInConnector(QString::fromLatin1(c.name)), c.builtIn) << c.name;
}

namespace {
// A connector's folder name and the exact text written to its status and modes files.
struct FakeConnector
{
    const char *dir;
    const char *status;
    const char *modes;
};

void writeSysfs(const QString &root, const QList<FakeConnector> &connectors)
{
    for (const auto &c : connectors) {
        const QString dir = root + u'/' + QString::fromLatin1(c.dir);
        QDir().mkpath(dir);
        QFile status(dir + u"/status");
        ASSERT_TRUE(status.open(QIODevice::WriteOnly));
        status.write(c.status);
        QFile modes(dir + u"/modes");
        ASSERT_TRUE(modes.open(QIODevice::WriteOnly));
        modes.write(c.modes);
    }
    // Entries that are not connectors, which the reader must not list.
    QDir().mkpath(root + u"/card0");       // the card itself, not a connector
    QDir().mkpath(root + u"/renderD128");
}
} // namespace

// Under XWayland the panel is the screen whose size only a connected built-in connector has.
TEST(DrmConnectors, FindsThePanelBySize)
{
    // The panel counts only when its first mode (the preferred one) matches either the pixel or
    // the point size; 1920x1200 is the panel's second mode and is refused. A size shared with a
    // connected external display, or a disconnected panel, is refused too.
    const QList<FakeConnector> laptop = {
        {"card0-eDP-1", "connected\n", "2880x1800\n1920x1200\n"},
        {"card0-HDMI-A-1", "connected\n", "3840x2160\n1920x1080\n"},
        {"card0-DP-1", "disconnected\n", ""},
    };
    const QList<FakeConnector> sameSizes = {
        {"card0-eDP-1", "connected\n", "1920x1080\n"},
        {"card0-DP-2", "connected\n", "1920x1080\n1280x720\n"},
    };
    const QList<FakeConnector> lidClosed = {
        {"card0-eDP-1", "disconnected\n", "2880x1800\n"},
        {"card0-DP-1", "connected\n", "2560x1440\n"},
    };
    const struct { const char *name; QList<FakeConnector> sysfs; QSize pixels, points; bool builtIn; } cases[] = {
        {"panel in pixels", laptop, {2880, 1800}, {1440, 900}, true},
        {"panel scaled by the compositor", laptop, {1440, 900}, {2880, 1800}, true},
        {"external display", laptop, {3840, 2160}, {3840, 2160}, false},
        {"a non-preferred mode of the panel", laptop, {1920, 1200}, {1920, 1200}, false},
        {"panel and external of one size", sameSizes, {1920, 1080}, {1920, 1080}, false},
        {"disconnected panel", lidClosed, {2880, 1800}, {2880, 1800}, false},
        {"no connectors", {}, {2880, 1800}, {2880, 1800}, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir root;
        writeSysfs(root.path(), c.sysfs);
        EXPECT_EQ(DrmConnectors(root.path()).isBuiltInSize(c.pixels, c.points), c.builtIn) << c.name;
    }
}

// Names drop the card prefix, the preferred mode is the first line of modes, and an empty modes
// file leaves it empty. The expected order puts DP-3 first, though it was written second.
TEST(DrmConnectors, ReadsNameStatusAndPreferredMode)
{
    QTemporaryDir root;
    writeSysfs(root.path(), {{"card1-eDP-1", "connected\n", "2256x1504\n1920x1080\n"},
                             {"card1-DP-3", "disconnected\n", ""}});
    const auto connectors = DrmConnectors(root.path()).connectors();
    ASSERT_EQ(connectors.size(), 2);
    EXPECT_EQ(connectors[0].name, QStringLiteral("DP-3"));
    EXPECT_FALSE(connectors[0].connected);
    EXPECT_TRUE(connectors[0].preferredMode.isEmpty());
    EXPECT_EQ(connectors[1].name, QStringLiteral("eDP-1"));
    EXPECT_TRUE(connectors[1].connected);
    EXPECT_EQ(connectors[1].preferredMode, QSize(2256, 1504));
}
