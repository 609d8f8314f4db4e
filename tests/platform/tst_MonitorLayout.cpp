/*
 * Tests ScreenInfo::laidOut and MonitorLayout. laidOut takes screens as Qt reports them, together
 * with a display-server layout given in pixels (X RandR, Mutter physical) or in points (Mutter
 * logical). It returns screens whose pixelGeometry, pixelSize and backingScale are in real pixels
 * and whose frames in points follow from those. Screens are matched by connector name, or by
 * position for XWayland screens. Further tests check that canvas rectangles of neighbours meet
 * edge to edge and how pixelRect falls back when a snapshot has no pixel rectangle.
 */
#include "QtPrinters.h"
#include "MonitorLayout.h"
#include "ScreenInfo.h"

#include <gtest/gtest.h>

namespace {

// A screen as Qt reports it: its position in device pixels, its size in points.
ScreenInfo qtScreen(const char *id, QRect geometry, qreal scale, const QRect &mainGeometry, int topBar = 0)
{
    ScreenInfo s;
    s.id = QString::fromLatin1(id);
    s.geometry = geometry;
    s.backingScale = scale;
    // Sizes are scaled and rounded; the position is left as it is because Qt already gives it in
    // device pixels, so 1280,0 320x240 at 2x becomes 1280,0 640x480.
    s.pixelSize = QSize(qRound(geometry.width() * scale), qRound(geometry.height() * scale));
    s.pixelGeometry = QRect(geometry.topLeft(), s.pixelSize);
    s.isBuiltIn = ScreenInfo::isBuiltInConnector(s.id);
    // From the expected values, flipping mirrors y within the main screen's height: 1280,0 640x480
    // against an 800-tall main screen gives y = 800 - 480 = 320.
    s.frame = ScreenInfo::flipped(geometry, mainGeometry);
    // The top bar is cut from the top in Qt's coordinates before the flip.
    s.visibleFrame = ScreenInfo::flipped(geometry.adjusted(0, topBar, 0, 0), mainGeometry);
    return s;
}

// A layout monitor: connector name, rectangle in the layout's units, scale (0 in the X RandR
// cases) and size in pixels.
MonitorLayout::Monitor monitor(const char *name, QRect rect, qreal scale, QSize pixels)
{
    return {QString::fromLatin1(name), rect, scale, pixels};
}

} // namespace

// Qt's own view under scaling mixes units (a 1280 x 800 panel at 2x beside a 640 x 480 display:
// 0,0 640x400 and 1280,0 320x240); the layout puts every screen back in real pixels, and the
// frames in points follow from those.
TEST(MonitorLayout, ScreensArePlacedInRealPixels)
{
    const QRect qtMain(0, 0, 640, 400);
    // Worked case, 2x X RandR: the external display at 1280,0 640x480 pixels and scale 2 is 640,0
    // 320x240 in points, and flipping against the 400-point main screen gives y = 400 - 240 = 160.
    // At 1x the same display gives y = 400 - 480 = -80. In the mixed logical case the 1x display's
    // canvas rectangle is 1280,0 1280x960, while its pixel size stays 640x480. At 1.5x, 1707 x 1.5
    // = 2560.5 rounds to 2561 for the rectangle, while the size stays 2560.
    const struct
    {
        const char *label;
        QList<ScreenInfo> qt;
        MonitorLayout layout;
        QRect panelPixels, externalPixels;
        QSize panelSize, externalSize;
        qreal panelScale, externalScale;
        QRectF panelFrame, externalFrame;
    } cases[] = {
        {"1x, X RandR",
         {qtScreen("eDP-1", {0, 0, 1280, 800}, 1, {0, 0, 1280, 800}), qtScreen("HDMI-1", {1280, 0, 640, 480}, 1, {0, 0, 1280, 800})},
         {MonitorLayout::Units::Pixels, {monitor("eDP-1", {0, 0, 1280, 800}, 0, {1280, 800}), monitor("HDMI-1", {1280, 0, 640, 480}, 0, {640, 480})}},
         {0, 0, 1280, 800}, {1280, 0, 640, 480}, {1280, 800}, {640, 480}, 1, 1,
         {0, 0, 1280, 800}, {1280, 320, 640, 480}},
        {"2x, X RandR",
         {qtScreen("eDP-1", {0, 0, 640, 400}, 2, qtMain), qtScreen("HDMI-1", {1280, 0, 320, 240}, 2, qtMain)},
         {MonitorLayout::Units::Pixels, {monitor("eDP-1", {0, 0, 1280, 800}, 0, {1280, 800}), monitor("HDMI-1", {1280, 0, 640, 480}, 0, {640, 480})}},
         {0, 0, 1280, 800}, {1280, 0, 640, 480}, {1280, 800}, {640, 480}, 2, 2,
         {0, 0, 640, 400}, {640, 160, 320, 240}},
        {"2x, no layout: Qt's device-pixel positions",
         {qtScreen("eDP-1", {0, 0, 640, 400}, 2, qtMain), qtScreen("HDMI-1", {1280, 0, 320, 240}, 2, qtMain)},
         {},
         {0, 0, 1280, 800}, {1280, 0, 640, 480}, {1280, 800}, {640, 480}, 2, 2,
         {0, 0, 640, 400}, {640, 160, 320, 240}},
        {"mixed 2x and 1x, X RandR",
         {qtScreen("eDP-1", {0, 0, 640, 400}, 2, qtMain), qtScreen("HDMI-1", {1280, 0, 640, 480}, 1, qtMain)},
         {MonitorLayout::Units::Pixels, {monitor("eDP-1", {0, 0, 1280, 800}, 0, {1280, 800}), monitor("HDMI-1", {1280, 0, 640, 480}, 0, {640, 480})}},
         {0, 0, 1280, 800}, {1280, 0, 640, 480}, {1280, 800}, {640, 480}, 2, 1,
         {0, 0, 640, 400}, {640, -80, 640, 480}},
        {"2x, Mutter physical layout",
         {qtScreen("eDP-1", {0, 0, 1280, 800}, 1, {0, 0, 1280, 800}), qtScreen("HDMI-1", {1280, 0, 640, 480}, 1, {0, 0, 1280, 800})},
         {MonitorLayout::Units::Pixels, {monitor("eDP-1", {0, 0, 1280, 800}, 2, {1280, 800}), monitor("HDMI-1", {1280, 0, 640, 480}, 2, {640, 480})}},
         {0, 0, 1280, 800}, {1280, 0, 640, 480}, {1280, 800}, {640, 480}, 2, 2,
         {0, 0, 640, 400}, {640, 160, 320, 240}},
        // Mutter's logical layout is in points: the spanning picture is laid out at the largest
        // scale, so the 1x display's rectangle there is twice its own pixels.
        {"mixed 2x and 1x, Mutter logical layout",
         {qtScreen("eDP-1", {0, 0, 640, 400}, 1, qtMain), qtScreen("HDMI-1", {640, 0, 640, 480}, 1, qtMain)},
         {MonitorLayout::Units::Points, {monitor("eDP-1", {0, 0, 640, 400}, 2, {1280, 800}), monitor("HDMI-1", {640, 0, 640, 480}, 1, {640, 480})}},
         {0, 0, 1280, 800}, {1280, 0, 1280, 960}, {1280, 800}, {640, 480}, 2, 1,
         {0, 0, 640, 400}, {640, -80, 640, 480}},
        {"fractional 1.5x, Mutter logical layout",
         {qtScreen("eDP-1", {0, 0, 1707, 1067}, 1, {0, 0, 1707, 1067})},
         {MonitorLayout::Units::Points, {monitor("eDP-1", {0, 0, 1707, 1067}, 1.5, {2560, 1600})}},
         {0, 0, 2561, 1601}, {}, {2560, 1600}, {}, 1.5, 0,
         {0, 0, 1707, 1067}, {}},
        {"XWayland scaled natively: X positions are the layout's times its largest scale",
         {qtScreen("XWAYLAND0", {0, 0, 640, 400}, 2, qtMain), qtScreen("XWAYLAND1", {1280, 0, 640, 480}, 2, qtMain)},
         {MonitorLayout::Units::Points, {monitor("eDP-1", {0, 0, 640, 400}, 2, {1280, 800}), monitor("HDMI-1", {640, 0, 640, 480}, 1, {640, 480})}},
         {0, 0, 1280, 800}, {1280, 0, 1280, 960}, {1280, 800}, {640, 480}, 2, 1,
         {0, 0, 640, 400}, {640, -80, 640, 480}},
        {"XWayland screens matched by position",
         {qtScreen("XWAYLAND0", {0, 0, 640, 400}, 1, qtMain), qtScreen("XWAYLAND1", {640, 0, 640, 480}, 1, qtMain)},
         {MonitorLayout::Units::Points, {monitor("eDP-1", {0, 0, 640, 400}, 2, {1280, 800}), monitor("HDMI-1", {640, 0, 640, 480}, 1, {640, 480})}},
         {0, 0, 1280, 800}, {1280, 0, 1280, 960}, {1280, 800}, {640, 480}, 2, 1,
         {0, 0, 640, 400}, {640, -80, 640, 480}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // An empty layout is expected to give the same result as the X RandR case, because Qt's
        // positions are already in device pixels.
        const QList<ScreenInfo> out = ScreenInfo::laidOut(c.qt, c.layout);
        ASSERT_EQ(out.size(), c.qt.size());
        EXPECT_EQ(out[0].pixelGeometry, c.panelPixels);
        EXPECT_EQ(out[0].pixelSize, c.panelSize);
        EXPECT_EQ(out[0].backingScale, c.panelScale);
        EXPECT_EQ(out[0].frame, c.panelFrame);
        EXPECT_EQ(out[0].id, c.qt[0].id);
        EXPECT_EQ(out[0].geometry, c.qt[0].geometry) << "Qt's own geometry stays for the backends that match it";
        EXPECT_EQ(out[0].isBuiltIn, out[0].id == u"eDP-1" || c.qt[0].id == u"XWAYLAND0")
            << "XWayland's screens are known by the connector the layout names";
        // The single-screen fractional case ends here.
        if (out.size() < 2)
            continue;
        EXPECT_FALSE(out[1].isBuiltIn);
        EXPECT_EQ(out[1].pixelGeometry, c.externalPixels);
        EXPECT_EQ(out[1].pixelSize, c.externalSize);
        EXPECT_EQ(out[1].backingScale, c.externalScale);
        EXPECT_EQ(out[1].frame, c.externalFrame);
    }
}

// Menu bars and docks stay where they were: the visible frame keeps its insets in points, so the
// notch band (the inset times the scale) comes out in the screen's real pixels.
TEST(MonitorLayout, VisibleFramesKeepTheirInsets)
{
    const QRect qtMain(0, 0, 640, 400);
    // Top bars of 16 and 12 points on the panel and the external display.
    const QList<ScreenInfo> qt{qtScreen("eDP-1", qtMain, 2, qtMain, 16), qtScreen("HDMI-1", {1280, 0, 320, 240}, 2, qtMain, 12)};
    const MonitorLayout layout{MonitorLayout::Units::Pixels,
                               {monitor("eDP-1", {0, 0, 1280, 800}, 0, {1280, 800}), monitor("HDMI-1", {1280, 0, 640, 480}, 0, {640, 480})}};
    const QList<ScreenInfo> out = ScreenInfo::laidOut(qt, layout);
    // The inset comes off the top, so after the flip y is unchanged and only the height shrinks:
    // 400 - 16 = 384 and 240 - 12 = 228.
    EXPECT_EQ(out[0].visibleFrame, QRectF(0, 0, 640, 384));
    EXPECT_EQ(out[1].visibleFrame, QRectF(640, 160, 320, 228));
}

TEST(MonitorLayout, CanvasRectanglesStayEdgeToEdge)
{
    // In points, the canvas uses the largest scale, 1.5. A becomes 0,0 2561x1601, and B's x is
    // 1707 x 1.5 = 2560.5, which rounds to 2561, exactly A's right edge; B's size is 1280 x 1.5 =
    // 1920 by 1024 x 1.5 = 1536.
    const MonitorLayout layout{MonitorLayout::Units::Points,
                               {monitor("A", {0, 0, 1707, 1067}, 1.5, {2560, 1600}), monitor("B", {1707, 0, 1280, 1024}, 1, {1280, 1024})}};
    EXPECT_EQ(layout.canvasScale(), 1.5);
    const QRect a = layout.canvasRect(layout.monitors[0]);
    const QRect b = layout.canvasRect(layout.monitors[1]);
    EXPECT_EQ(a.x() + a.width(), b.x()) << "no gap and no overlap between neighbours";
    EXPECT_EQ(b, QRect(2561, 0, 1920, 1536));
    // In pixel units the canvas scale stays 1 and the rectangle is returned unchanged, even though
    // the monitor's own scale is 2.
    const MonitorLayout pixels{MonitorLayout::Units::Pixels, {monitor("A", {100, 50, 800, 600}, 2, {800, 600})}};
    EXPECT_EQ(pixels.canvasScale(), 1);
    EXPECT_EQ(pixels.canvasRect(pixels.monitors[0]), QRect(100, 50, 800, 600));
}

// A snapshot made without a pixel rectangle (by hand, or by an older caller) still has one.
TEST(MonitorLayout, SnapshotsWithoutAPixelRectangleDeriveOne)
{
    // The order of fallbacks: with neither pixel field set, Qt's size is scaled (320x240 x 2 =
    // 640x480) at Qt's position; a pixelSize replaces only the size; and a pixelGeometry is used
    // as it stands.
    ScreenInfo s;
    s.geometry = QRect(1280, 0, 320, 240);
    s.backingScale = 2;
    EXPECT_EQ(s.pixelRect(), QRect(1280, 0, 640, 480));
    s.pixelSize = QSize(700, 500);
    EXPECT_EQ(s.pixelRect(), QRect(1280, 0, 700, 500));
    s.pixelGeometry = QRect(2560, 0, 640, 480);
    EXPECT_EQ(s.pixelRect(), QRect(2560, 0, 640, 480));
}
