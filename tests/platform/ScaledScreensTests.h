#pragma once

// The checks shared by the programs that run Qt scaled on Xvfb (eDP-1 1280x800 at 0,0 and
// HDMI-1 640x480 at 1280,0, as X sees them). Qt's own geometry then mixes device-pixel positions
// with sizes in points; every consumer must still see the screens where X has them.

#include "QtPrinters.h"
#include "AppPaths.h"
#include "Env.h"
#include "GnomeDesktopPicture.h"
#include "NotchImage.h"
#include "PlatformTestUtil.h"
#include "RootWindowPixel.h"
#include "ScreenSource.h"
#include "TestSandbox.h"
#include "X11DesktopPicture.h"
#include "XcbConnection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace ScaledScreens {

// What the program's scaling makes of the screens.
struct Expected
{
    qreal panelScale, externalScale;
    QRectF panelFrame, externalFrame;
};
inline Expected expected;

inline ScreenInfo named(const char *id)
{
    for (const ScreenInfo &s : ScreenSource::shared()->screens()) {
        if (s.id == QLatin1String(id))
            return s;
    }
    ADD_FAILURE() << "no screen " << id;
    return {};
}

inline bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

// Runs the tests with Qt scaled by whatever `prepare` sets before the application exists.
inline int main(int argc, char **argv, const std::function<void()> &prepare, Expected scaled)
{
    TestSandbox::ensure();
    qputenv("GSETTINGS_BACKEND", "keyfile");
    prepare();
    expected = scaled;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    return RUN_ALL_TESTS();
}

} // namespace ScaledScreens

TEST(ScaledScreens, QtReallyScales)
{
    using namespace ScaledScreens;
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    for (QScreen *s : screens)
        EXPECT_EQ(s->devicePixelRatio(), s->name() == u"eDP-1" ? expected.panelScale : expected.externalScale);
}

TEST(ScaledScreens, SnapshotsAreInRealPixels)
{
    using namespace ScaledScreens;
    const ScreenInfo panel = named("eDP-1");
    const ScreenInfo external = named("HDMI-1");
    EXPECT_EQ(panel.pixelGeometry, QRect(0, 0, 1280, 800));
    EXPECT_EQ(external.pixelGeometry, QRect(1280, 0, 640, 480));
    EXPECT_EQ(NotchImage::pixelSize(panel), QSize(1280, 800));
    EXPECT_EQ(NotchImage::pixelSize(external), QSize(640, 480));
    EXPECT_EQ(panel.backingScale, expected.panelScale);
    EXPECT_EQ(external.backingScale, expected.externalScale);
    if (panel.isMain) {
        EXPECT_EQ(panel.frame, expected.panelFrame);
        EXPECT_EQ(external.frame, expected.externalFrame);
        EXPECT_EQ(Env::screenFrames({panel, external}),
                  QStringList({Env::frameText(expected.panelFrame), Env::frameText(expected.externalFrame)}));
    }
}

// GNOME draws a spanned picture over the monitors' pixels: the external display's part must hold
// its own picture, not black or a crop of the panel's.
TEST(ScaledScreens, GnomeSpannedPictureMatchesTheMonitors)
{
    using namespace ScaledScreens;
    QTemporaryDir pictures;
    const QString red = writePicture(pictures.filePath(QStringLiteral("red.png")), Qt::red, {400, 250});
    const QString blue = writePicture(pictures.filePath(QStringLiteral("blue.png")), Qt::blue, {400, 300});
    GnomeDesktopPicture desktop(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
    ASSERT_TRUE(onWorker<bool>([&] { return desktop.set(named("eDP-1"), red) && desktop.set(named("HDMI-1"), blue); }));

    GSettings *settings = g_settings_new("org.gnome.desktop.background");
    gchar *value = g_settings_get_string(settings, "picture-uri");
    const QImage composed(QUrl::fromEncoded(QByteArray(value)).toLocalFile());
    g_free(value);
    g_object_unref(settings);
    ASSERT_EQ(composed.size(), QSize(1920, 800));
    for (const QPoint p : {QPoint(5, 5), QPoint(640, 400), QPoint(1274, 794)})
        EXPECT_TRUE(near(composed.pixelColor(p), Qt::red)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(1285, 5), QPoint(1600, 240), QPoint(1914, 474)})
        EXPECT_TRUE(near(composed.pixelColor(p), Qt::blue)) << p.x() << "," << p.y();
    EXPECT_TRUE(near(composed.pixelColor(1600, 700), Qt::black)) << "below the smaller display: no screen";
}

TEST(ScaledScreens, RootPictureMatchesTheMonitors)
{
    using namespace ScaledScreens;
    QTemporaryDir pictures;
    const QString red = writePicture(pictures.filePath(QStringLiteral("red.png")), Qt::red);
    const QString blue = writePicture(pictures.filePath(QStringLiteral("blue.png")), Qt::blue);
    X11DesktopPicture desktop;
    ASSERT_TRUE(onWorker<bool>([&] { return desktop.set(named("eDP-1"), red) && desktop.set(named("HDMI-1"), blue); }));
    EXPECT_EQ(rootPixel(1279, 799), QColor(Qt::red));
    EXPECT_EQ(rootPixel(1280, 0), QColor(Qt::blue));
    EXPECT_EQ(rootPixel(1919, 479), QColor(Qt::blue));
}
