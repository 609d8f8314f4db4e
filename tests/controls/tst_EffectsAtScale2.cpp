// test-options: xvfb own-main
// The effects on a screen that Qt scales by 2, as on a HiDPI laptop: drawn at the screen's
// resolution, and as wide in item pixels (points) as at scale 1, blur and shadow alike.
#include "AppPaths.h"
#include "QmlPlugins.h"
#include "QuickHarness.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QQuickItem>
#include <gtest/gtest.h>

TEST(EffectsAtScale2, TheBlurIsDrawnAtTheScreensResolution)
{
    QuickHarness ui;
    QQuickItem *root = ui.loadQml("import QtQuick\nimport Orvane.Controls\n"
                                  "Item { width: 60; height: 60\n"
                                  "  BlurModifierSimple { anchors.fill: parent; showOverlay: true; blurRadius: 1\n"
                                  "    Rectangle { x: 20; y: 20; width: 20; height: 20; color: \"white\" } } }\n");
    ASSERT_TRUE(root) << ui.errors().toStdString();
    const QImage image = ui.grab(root);
    ASSERT_EQ(image.width(), 120);
    // Across the square's left edge (screen pixel 40) halfway down: a blur radius of 1 point
    // spreads over three points, six screen pixels, on each side, and changes from one screen
    // pixel to the next (a texture of the item's size, stretched, would repeat every value twice).
    const int y = 60;
    EXPECT_LE(qGray(image.pixel(33, y)), 2);
    EXPECT_GE(qGray(image.pixel(36, y)), 5) << "the blur reaches two points out";
    EXPECT_LE(qGray(image.pixel(43, y)), 250) << "and two points in";
    EXPECT_GE(qGray(image.pixel(46, y)), 253);
    for (int x = 35; x < 45; ++x)
        EXPECT_LT(qGray(image.pixel(x, y)), qGray(image.pixel(x + 1, y))) << "at " << x;
}

TEST(EffectsAtScale2, AShadowSpreadsItsRadiusInTheItemsPixels)
{
    QuickHarness ui;
    QQuickItem *root = ui.loadQml("import QtQuick\nimport Orvane.Controls\n"
                                  "Rectangle { width: 60; height: 60; color: \"white\"\n"
                                  "  Rectangle { x: 20; y: 20; width: 20; height: 20; color: \"white\"\n"
                                  "    layer.enabled: true\n"
                                  "    layer.effect: BlurEffect { radius: 4; shadow: true; shadowColor: Qt.rgba(0, 0, 0, 0.33) } } }\n");
    ASSERT_TRUE(root) << ui.errors().toStdString();
    const QImage image = ui.grab(root);
    ASSERT_EQ(image.width(), 120);
    // Left of the square (its edge at screen pixel 40), halfway down: four item pixels are eight
    // screen pixels of shadow, darkest next to the edge; the square itself stays white.
    const int y = 60;
    EXPECT_EQ(qGray(image.pixel(30, y)), 255);
    EXPECT_LT(qGray(image.pixel(34, y)), 255);
    for (int x = 34; x < 39; ++x)
        EXPECT_GT(qGray(image.pixel(x, y)), qGray(image.pixel(x + 1, y))) << "at " << x;
    EXPECT_EQ(qGray(image.pixel(41, y)), 255);
}

int main(int argc, char **argv)
{
    TestSandbox::ensure();
    qputenv("QT_SCALE_FACTOR", "2");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    return RUN_ALL_TESTS();
}
