// test-options: xvfb monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0
#include "QtPrinters.h"
#include "PlatformTestUtil.h"
#include "ScreenSource.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// On Xvfb at 1x, each screen's pixel geometry, pixel size and visible frame equal its plain
// geometry, because there are no panels to take space away.
TEST(Screens, SnapshotsOfTheXScreensMainFirst)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].id, QGuiApplication::primaryScreen()->name());
    EXPECT_TRUE(screens[0].isMain);
    EXPECT_FALSE(screens[1].isMain);

    for (const ScreenInfo &s : screens) {
        EXPECT_EQ(s.isBuiltIn, s.id == u"eDP-1") << s.id.toStdString();
        EXPECT_EQ(s.backingScale, 1.0);
        EXPECT_EQ(s.pixelSize, s.geometry.size());
        EXPECT_EQ(s.pixelGeometry, s.geometry); // at 1x, X's monitors and Qt's screens agree
        EXPECT_EQ(s.visibleFrame, ScreenInfo::flipped(s.geometry, screens[0].geometry)); // no panels on Xvfb
    }
    const auto find = [&](const char *id) {
        return *std::find_if(screens.begin(), screens.end(), [&](const ScreenInfo &s) { return s.id == QLatin1String(id); });
    };
    EXPECT_EQ(find("eDP-1").geometry, QRect(0, 0, 1280, 800));
    EXPECT_EQ(find("HDMI-1").geometry, QRect(1280, 0, 640, 480));
    // Tops aligned: the smaller screen's bottom edge lies above the panel's.
    if (screens[0].id == u"eDP-1") {
        EXPECT_EQ(find("eDP-1").frame, QRectF(0, 0, 1280, 800));
        EXPECT_EQ(find("HDMI-1").frame, QRectF(1280, 320, 640, 480));
    } else {
        EXPECT_EQ(find("HDMI-1").frame, QRectF(0, 0, 640, 480));
        EXPECT_EQ(find("eDP-1").frame, QRectF(-1280, -320, 1280, 800));
    }
}

// Worker threads receive a snapshot equal to the one the GUI thread sees.
TEST(Screens, WorkerThreadsGetTheSameSnapshot)
{
    const QList<ScreenInfo> onGui = ScreenSource::shared()->screens();
    const auto onWorkerThread = onWorker<QList<ScreenInfo>>([] { return ScreenSource::shared()->screens(); });
    EXPECT_EQ(onWorkerThread, onGui);
}
