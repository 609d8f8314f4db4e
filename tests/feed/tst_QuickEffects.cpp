// test-options: xvfb
#include "LoadedLibraries.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "ScopedRealm.h"
#include "TestUtil.h"
#include "Theme.h"
#include "../wallpaper/WallpaperTestKit.h"

#include <QPainter>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

// The effects that need shaders, on a real display with OpenGL. Their shaders come compiled with
// the program: drawing them never loads the shader compiler.

TEST(QuickEffects, BlurSoftensTheContentOnlyWhileShown)
{
    // Each case renders the scene through this harness's window, so the pixel checks below read
    // what the graphics API actually drew.
    QuickHarness ui;
    QQuickItem *root = ui.loadQml("import QtQuick\nimport Orvane.Controls\n"
                                  "Item { width: 60; height: 60\n"
                                  "  BlurModifierSimple { objectName: \"blur\"; anchors.fill: parent\n"
                                  "    Rectangle { x: 20; y: 20; width: 20; height: 20; color: \"white\" } } }\n");
    ASSERT_TRUE(root) << ui.errors().toStdString();
    // A software-rendered window cannot show shader effects, so the test stops unless a hardware
    // graphics API was picked.
    ASSERT_NE(ui.window().rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QQuickItem *blur = ui.find(QStringLiteral("blur"));

    // The square softens only when showOverlay is on and the radius is above zero: with the
    // overlay off, even a radius of 8 leaves the edges crisp, and radius 0 with the overlay on
    // changes nothing.
    const struct { bool show; double radius; bool soft; } cases[] = {
        {false, 1.0, false}, {true, 1.0, true}, {false, 1.0, false}, {false, 8.0, false}, {true, 0.0, false},
    };
    for (const auto &c : cases) {
        blur->setProperty("blurRadius", c.radius);
        blur->setProperty("showOverlay", c.show);
        const QImage image = ui.grab(root);
        // The white square starts at x 20, so x 19 is the last background pixel and x 20 the first
        // square pixel on row 30; crisp edges give exactly 0 and 255, a blur lifts the first above
        // 10 and pulls the second below 245.
        const int outside = qGray(image.pixel(19, 30)), inside = qGray(image.pixel(20, 30));
        if (c.soft) {
            EXPECT_GT(outside, 10) << c.show << c.radius;
            EXPECT_LT(inside, 245) << c.show << c.radius;
            EXPECT_EQ(qGray(image.pixel(2, 2)), 0); // far from the square nothing changes
        } else {
            EXPECT_EQ(outside, 0) << c.show << c.radius;
            EXPECT_EQ(inside, 255) << c.show << c.radius;
        }
    }
    // Checked once, after every case was drawn, so a shader compiled for any case is caught.
    EXPECT_FALSE(isLibraryLoaded("libQt6ShaderTools.so")) << "a shader was compiled while drawing";
}

TEST(QuickEffects, MeasuringImageRoundsThePictureCorners)
{
    QTemporaryDir dir;
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(dir.filePath(QStringLiteral("red.png")));

    QuickHarness ui;
    QQuickItem *view = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("MeasuringImage"),
                               {{QStringLiteral("url"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("red.png")))},
                                {QStringLiteral("cornerRadius"), 10}},
                               QSizeF(64, 36));
    ASSERT_TRUE(view) << ui.errors().toStdString();
    QQuickItem *picture = ui.find(QStringLiteral("picture"));
    // Status 1 is QML Image's Ready; grabbing before it would capture a frame without the picture.
    ASSERT_TRUE(waitUntil([&] { return picture->property("status").toInt() == 1; }));
    const QImage image = ui.grab(view);
    EXPECT_FALSE(Pixels::near(image.pixelColor(1, 1), Qt::red, 40)); // cut off at the corner
    // Both points sit at mid height, clear of the 10-point corner arcs, so they keep the picture's
    // red.
    EXPECT_TRUE(Pixels::near(image.pixelColor(32, 18), Qt::red, 10));
    EXPECT_TRUE(Pixels::near(image.pixelColor(10, 18), Qt::red, 10));    EXPECT_FALSE(isLibraryLoaded("libQt6ShaderTools.so")) << "a shader was compiled while drawing";
}

// The download strip's cancel button casts a small shadow on the strip around it.
TEST(QuickEffects, TheDownloadStripsCancelButtonCastsAShadow)
{
    EngineScope scope;
    // The view reads the shared DesktopImageManager; the harness lives in the inner block so the
    // view is gone before the reset below.
    Shared<DesktopImageManager>::replace(scope.engine.get());
    {
        QuickHarness ui;
        QQuickItem *root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("DesktopImageManagerView"), {}, {280, 630});
        ASSERT_TRUE(root) << ui.errors().toStdString();
        ASSERT_NE(ui.window().rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        // Turning on isProgress asks the view to bring in the download strip; the due fake-time
        // tasks are then run so any work it scheduled can start.
        root->setProperty("isProgress", true);
        scope.time.scheduler().runDue();
        QQuickItem *strip = ui.find(QStringLiteral("strip"));
        QQuickItem *cancel = ui.find(QStringLiteral("cancel"));
        // Earlier windows of this program took the threaded render loop: the slide-in runs in
        // real time.
        ASSERT_TRUE(waitUntil([&] { return strip->isVisible() && strip->y() == 630 - 60; }));

        const QImage image = ui.grab(strip);
        ui.save(image, QStringLiteral("download-strip"));
        const QRectF box = cancel->mapRectToItem(strip, QRectF(0, 0, cancel->width(), cancel->height()));
        const int middle = int(box.center().y());
        // Four pixels in from the strip's left edge, on the button's middle row, nothing but the
        // strip's plain background is expected.
        const int stripGray = qGray(image.pixel(4, middle));
        EXPECT_EQ(stripGray, qGray(Theme::stripBackground().rgb()));
        // Darker next to every edge, the strip's own colour a little further off.
        const struct { const char *edge; QPoint next, away; } edges[] = {
            {"left", {int(box.left()) - 1, middle}, {int(box.left()) - 8, middle}},
            {"right", {int(std::ceil(box.right())), middle}, {int(std::ceil(box.right())) + 7, middle}},
            {"top", {int(box.center().x()), int(box.top()) - 1}, {int(box.center().x()), int(box.top()) - 5}},
        };
        for (const auto &e : edges) {
            // The margin of one grey level lets rounding pass; the shadow must darken by at least
            // two levels, and fade out within 8 pixels to the left, 7 to the right and 5 above the
            // button.
            EXPECT_LT(qGray(image.pixel(e.next)), stripGray - 1) << e.edge;
            EXPECT_EQ(qGray(image.pixel(e.away)), stripGray) << e.edge;
        }
        // Three pixels inside the button's left edge, it must read darker than the strip too.
        EXPECT_LT(qGray(image.pixel(int(box.left()) + 3, middle)), stripGray) << "the button itself";
        EXPECT_FALSE(isLibraryLoaded("libQt6ShaderTools.so")) << "a shader was compiled while drawing";
    }
    // Resets the shared manager installed at the start, once the view that read it has been
    // destroyed.
    Shared<DesktopImageManager>::reset();
}

// The auto-changing strip's chevron is set off the cards by a hairline shadow: black at 0.33,
// 0.1 point wide.
TEST(QuickEffects, TheStripsChevronHasAHairlineShadow)
{
    ScopedRealm realm;
    ScopedFakeTime time;
    // The realm holds a random photo with the id the model lists, so the strip has a card and its
    // chevron to show.
    realm->write([&] { realm->add(Photo::make({.id = QStringLiteral("r1"), .type = QStringLiteral("random")})); });
    QuickHarness ui;
    ASSERT_TRUE(ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                           "Rectangle { width: 280; height: 200; color: \"white\"\n"
                           "  ExpandListView { y: 20\n"
                           "    model: ExpandListModel { latestRandomPhotoIds: [\"r1\"] }\n"
                           "    cardDelegate: Item { width: 280; height: 100 } } }\n"))
        << ui.errors().toStdString();
    ASSERT_NE(ui.window().rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QQuickItem *chevron = ui.find(QStringLiteral("chevron"));
    ASSERT_TRUE(waitUntil([&] { return chevron->isVisible(); }));
    // A frame is rendered before the shadow item is looked up; the checks then read the effect's
    // properties rather than pixels.
    ui.grab();
    QQuickItem *shadow = ui.find(QStringLiteral("chevronShadow"));
    ASSERT_TRUE(shadow) << "drawn through the shadow effect";
    EXPECT_TRUE(shadow->property("shadow").toBool());
    EXPECT_DOUBLE_EQ(shadow->property("radius").toReal(), 0.1);
    EXPECT_EQ(shadow->property("shadowColor").value<QColor>(), Theme::shadow());
    EXPECT_FALSE(isLibraryLoaded("libQt6ShaderTools.so")) << "a shader was compiled while drawing";
}
