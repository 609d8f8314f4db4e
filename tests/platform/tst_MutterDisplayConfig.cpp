// test-options: xvfb monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0
#include "GnomeBackgroundProbe.h"
#include "QtPrinters.h"
#include "AppPaths.h"
#include "Env.h"
#include "FakeMutter.h"
#include "GnomeDesktopPicture.h"
#include "LogCapture.h"
#include "MutterDisplayLayout.h"
#include "NotchImage.h"
#include "PlatformTestUtil.h"
#include "QtScreenSource.h"
#include "Shared.h"

#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

using GnomeBackgroundProbe::named;
using GnomeBackgroundProbe::near;

// GSettings keeps its values in a key file inside the test's own XDG_CONFIG_HOME.
const bool keyfileBackend = qputenv("GSETTINGS_BACKEND", "keyfile");

// The values Mutter's layout-mode property takes in these tests: the cases below show 1 giving a
// layout in Points and 2 one in Pixels, while 0 (no mode given) is read as logical too.
constexpr uint logicalMode = 1, physicalMode = 2;

// Builds a GetCurrentState answer for the given screens and sends it across the session bus before
// parsing it. An echo service answers any call with that answer's arguments, and a call to it
// brings them back demarshalled, so parse sees the types a real bus delivers. If parsing fails,
// the reason is reported and an empty layout is returned, so the caller's size check fails next.
MonitorLayout parsed(const QList<FakeMutter::Screen> &screens, uint layoutMode)
{
    // Only gives FakeMutter::reply a call to answer; nothing on the bus is asked under this name
    // or path.
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("a.b"), QStringLiteral("/"), QStringLiteral("a.b"),
                                                             QStringLiteral("GetCurrentState"));
    // Through the wire format and back, as the answer arrives from the bus.
    const QDBusMessage reply = FakeMutter::reply(call, screens, layoutMode);
    // The echo service lives until the function returns, so the reply it captures by reference
    // outlives every call it answers.
    FakeDBusService echo(QStringLiteral("org.orvane.Echo"), QStringLiteral("/echo"),
                         [&](const QDBusMessage &c) { return c.createReply(reply.arguments()); });
    // The blocking call runs on a worker thread while this thread waits for its result.
    const QDBusMessage received = onWorker<QDBusMessage>([] {
        return QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.orvane.Echo"), QStringLiteral("/echo"), QStringLiteral("a.b"), QStringLiteral("Get")));
    });
    const auto layout = MutterDisplayConfig::parse(received);
    EXPECT_TRUE(layout.ok()) << layout.error().toStdString();
    return layout.valueOr(MonitorLayout{});
}

} // namespace

// Traced cases: physical 2x keeps the mode as the rectangle (2560x1600 at 0,0); logical divides it
// by the scale (2560x1600 at 2 is 1280x800 points), and a 1x display stays 1920x1080; with no
// layout mode, 2880x1800 at 1.5 is 1920x1200 points. The quarter-turned DP-1 swaps width and
// height in both the rectangle and pixelSize (1080x1920), and the monitor switched off is left out
// altogether.
TEST(MutterDisplayConfig, ReadsEachMonitorsModePositionAndScale)
{
    const struct
    {
        const char *label;
        QList<FakeMutter::Screen> screens;
        uint layoutMode;
        MonitorLayout::Units units;
        QList<MonitorLayout::Monitor> monitors;
    } cases[] = {
        {"physical 2x", {{"eDP-1", {2560, 1600}, {0, 0}, 2}, {"HDMI-1", {1920, 1080}, {2560, 0}, 2}}, physicalMode,
         MonitorLayout::Units::Pixels,
         {{QStringLiteral("eDP-1"), {0, 0, 2560, 1600}, 2, {2560, 1600}}, {QStringLiteral("HDMI-1"), {2560, 0, 1920, 1080}, 2, {1920, 1080}}}},
        {"logical, mixed", {{"eDP-1", {2560, 1600}, {0, 0}, 2}, {"HDMI-1", {1920, 1080}, {1280, 0}, 1}}, logicalMode,
         MonitorLayout::Units::Points,
         {{QStringLiteral("eDP-1"), {0, 0, 1280, 800}, 2, {2560, 1600}}, {QStringLiteral("HDMI-1"), {1280, 0, 1920, 1080}, 1, {1920, 1080}}}},
        {"no layout mode: logical", {{"eDP-1", {2880, 1800}, {0, 0}, 1.5}}, 0, MonitorLayout::Units::Points,
         {{QStringLiteral("eDP-1"), {0, 0, 1920, 1200}, 1.5, {2880, 1800}}}},
        {"turned a quarter, and one monitor off",
         {{"DP-1", {1920, 1080}, {0, 0}, 1, 1}, {"DP-2", {1920, 1080}, {1080, 0}, 1, 0, false}}, physicalMode,
         MonitorLayout::Units::Pixels, {{QStringLiteral("DP-1"), {0, 0, 1080, 1920}, 1, {1080, 1920}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const MonitorLayout layout = parsed(c.screens, c.layoutMode);
        EXPECT_EQ(layout.units, c.units);
        // ASSERT stops this case before the loop would index past the shorter list.
        ASSERT_EQ(layout.monitors.size(), c.monitors.size());
        for (qsizetype i = 0; i < c.monitors.size(); ++i) {
            EXPECT_EQ(layout.monitors[i].name, c.monitors[i].name);
            EXPECT_EQ(layout.monitors[i].rect, c.monitors[i].rect);
            EXPECT_EQ(layout.monitors[i].scale, c.monitors[i].scale);
            EXPECT_EQ(layout.monitors[i].pixelSize, c.monitors[i].pixelSize);
        }
    }
}

TEST(MutterDisplayConfig, AnswersItCannotReadAreRefused)
{
    // No fake Mutter owns the name yet, so this is a failure with an empty error: an absent Mutter
    // is told apart from a broken answer by the error being empty.
    const auto absent = MutterDisplayConfig::currentLayout(QDBusConnection::sessionBus());
    EXPECT_FALSE(absent.ok());
    EXPECT_EQ(absent.error(), QString()) << "no Mutter on the bus is no fault";

    // Four arguments of the wrong types (a number, two strings, an empty map) instead of serial,
    // monitors, logical monitors and properties; parse has to refuse them as an unknown shape.
    FakeDBusService odd(QString::fromLatin1(MutterDisplayConfig::service), QString::fromLatin1(MutterDisplayConfig::path),
                        [](const QDBusMessage &call) {
                            return call.createReply(QVariantList{7u, QStringLiteral("monitors"), QStringLiteral("logical"),
                                                                 QVariant::fromValue(QVariantMap{})});
                        });
    // Starts as a failure so a result that is never assigned cannot pass as a layout.
    Result<MonitorLayout> layout = Failure{};
    onWorker<bool>([&] {
        layout = MutterDisplayConfig::currentLayout(QDBusConnection::sessionBus());
        return true;
    });
    EXPECT_FALSE(layout.ok());
    EXPECT_TRUE(layout.error().contains(u"unknown shape")) << layout.error().toStdString();

    // Monitors as they should be, but properties that are no dictionary (reading them as one would
    // step into values that are not containers).
    const QDBusMessage good = FakeMutter::reply(QDBusMessage::createMethodCall(QStringLiteral("a.b"), QStringLiteral("/"),
                                                                               QStringLiteral("a.b"), QStringLiteral("GetCurrentState")),
                                                {{"eDP-1", {2560, 1600}, {0, 0}, 2}}, logicalMode);
    // Two values that are not a dictionary, an int list and a string list; only the fourth
    // argument is replaced, so the properties check is the only thing that can refuse the answer.
    for (const QVariant &properties : {QVariant::fromValue(QList<int>{1, 2}), QVariant(QStringList{QStringLiteral("layout-mode")})}) {
        QList<QVariant> arguments = good.arguments();
        arguments[3] = properties;
        FakeDBusService oddProperties(QStringLiteral("org.orvane.Echo"), QStringLiteral("/echo"),
                                      [&](const QDBusMessage &c) { return c.createReply(arguments); });
        const QDBusMessage received = onWorker<QDBusMessage>([] {
            return QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.orvane.Echo"), QStringLiteral("/echo"), QStringLiteral("a.b"), QStringLiteral("Get")));
        });
        const auto oddLayout = MutterDisplayConfig::parse(received);
        EXPECT_FALSE(oddLayout.ok());
        EXPECT_TRUE(oddLayout.error().contains(u"unknown shape")) << oddLayout.error().toStdString();
    }

    // An error reply is reported as "not available" and carries a non-empty reason, unlike the
    // absent-Mutter case above.
    const QDBusMessage failed = QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                          QStringLiteral("no"));
    const auto refused = MutterDisplayConfig::parse(failed);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(u"not available")) << refused.error().toStdString();
}

// Qt sees two 1x screens here (eDP-1 1280x800, HDMI-1 640x480 at 1280,0); Mutter says how GNOME
// really lays them out and scales them. The snapshot, the notch size, the frames sent to the
// service and GNOME's spanned picture all follow Mutter.
TEST(MutterDisplayConfig, GnomeSpansPicturesOverMuttersLayout)
{
    // Without the key-file backend, the desktop picture's settings would go to whatever backend
    // the host has.
    ASSERT_TRUE(keyfileBackend);
    QTemporaryDir pictures;
    const QString red = writePicture(pictures.filePath(QStringLiteral("red.png")), Qt::red, {400, 250});
    const QString blue = writePicture(pictures.filePath(QStringLiteral("blue.png")), Qt::blue, {400, 300});
    // Traced for the Wayland case: the panel at 2x covers 640x400 points and the display at
    // logical x 640 is 640x480 points; in pixels the display becomes 1280,0,1280,960, twice its
    // logical rectangle. That gives a 2560x960 canvas, and the point 640,900 lies below the
    // 800-pixel panel. Its frame y is 400 - 480 = -80, because frames are measured up from the
    // bottom of the main screen.
    const struct
    {
        const char *label;
        QList<FakeMutter::Screen> screens;
        uint layoutMode;
        QRect panelPixels, externalPixels;
        qreal panelScale, externalScale;
        QStringList frames;
        QSize canvas;
        QPoint panelCentre, externalCentre, offScreen;
    } cases[] = {
        {"1x", {{"eDP-1", {1280, 800}, {0, 0}, 1}, {"HDMI-1", {640, 480}, {1280, 0}, 1}}, physicalMode,
         {0, 0, 1280, 800}, {1280, 0, 640, 480}, 1, 1, {QStringLiteral("0.0,0.0,1280.0,800.0"), QStringLiteral("1280.0,320.0,640.0,480.0")},
         {1920, 800}, {640, 400}, {1600, 240}, {1600, 700}},
        {"2x (X11 session)", {{"eDP-1", {1280, 800}, {0, 0}, 2}, {"HDMI-1", {640, 480}, {1280, 0}, 2}}, physicalMode,
         {0, 0, 1280, 800}, {1280, 0, 640, 480}, 2, 2, {QStringLiteral("0.0,0.0,640.0,400.0"), QStringLiteral("640.0,160.0,320.0,240.0")},
         {1920, 800}, {640, 400}, {1600, 240}, {1600, 700}},
        {"2x panel, 1x display (Wayland session)", {{"eDP-1", {1280, 800}, {0, 0}, 2}, {"HDMI-1", {640, 480}, {640, 0}, 1}},
         logicalMode, {0, 0, 1280, 800}, {1280, 0, 1280, 960}, 2, 1,
         {QStringLiteral("0.0,0.0,640.0,400.0"), QStringLiteral("640.0,-80.0,640.0,480.0")}, {2560, 960}, {640, 400}, {1920, 480}, {640, 900}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        FakeMutter::Service mutter(c.screens, c.layoutMode);
        QtScreenSource source;
        // Installs this source as the shared one for the picture code; it is reset at the end of
        // each pass, before the source is destroyed.
        Shared<ScreenSource>::replace(&source);
        const QList<ScreenInfo> screens = source.screens();
        ASSERT_EQ(screens.size(), 2);
        const ScreenInfo panel = named(screens, "eDP-1");
        const ScreenInfo external = named(screens, "HDMI-1");
        EXPECT_EQ(panel.pixelGeometry, c.panelPixels);
        EXPECT_EQ(external.pixelGeometry, c.externalPixels);
        EXPECT_EQ(panel.backingScale, c.panelScale);
        EXPECT_EQ(external.backingScale, c.externalScale);
        // The notch image always takes the mode's pixels, whatever the scale or layout mode.
        EXPECT_EQ(NotchImage::pixelSize(panel), QSize(1280, 800));
        EXPECT_EQ(NotchImage::pixelSize(external), QSize(640, 480));
        // Frames are measured from the main screen, so the expected strings hold only when eDP-1
        // is main.
        if (screens[0].id == u"eDP-1") {
            EXPECT_EQ(Env::screenFrames(screens), c.frames);
        }

        GnomeDesktopPicture desktop(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
        // Both pictures are set on a worker thread; either failing fails the case.
        ASSERT_TRUE(onWorker<bool>([&] { return desktop.set(panel, red) && desktop.set(external, blue); }));
        const QImage composed(GnomeBackgroundProbe::picture());
        ASSERT_EQ(composed.size(), c.canvas);
        EXPECT_TRUE(near(composed.pixelColor(c.panelCentre), Qt::red));
        EXPECT_TRUE(near(composed.pixelColor(c.externalCentre), Qt::blue));
        EXPECT_TRUE(near(composed.pixelColor(c.offScreen), Qt::black)) << "no screen there";
        Shared<ScreenSource>::reset();
    }
}

// After the change the snapshot moves to scale 2, and the display's 640x480 pixels become a
// 320x240 frame.
TEST(MutterDisplayConfig, TheSnapshotFollowsMonitorsChanged)
{
    FakeMutter::Service mutter({{"eDP-1", {1280, 800}, {0, 0}, 1}, {"HDMI-1", {640, 480}, {1280, 0}, 1}}, physicalMode);
    QtScreenSource source;
    EXPECT_EQ(named(source.screens(), "eDP-1").backingScale, 1);
    mutter.change({{"eDP-1", {1280, 800}, {0, 0}, 2}, {"HDMI-1", {640, 480}, {1280, 0}, 2}});
    // The snapshot updates only after MonitorsChanged has been handled, so the test polls instead
    // of reading once.
    EXPECT_TRUE(waitUntil([&] { return named(source.screens(), "eDP-1").backingScale == 2; }));
    EXPECT_EQ(named(source.screens(), "HDMI-1").frame.size(), QSizeF(320, 240));
}

// A new layout is announced only when the screens' ids or pixel rectangles change: a picture
// spanning them depends on nothing else. Mutter announcing the same monitors again, or a new scale
// over the same pixels, is none.
TEST(MutterDisplayConfig, OnlyNewScreensOrPixelRectanglesAreANewLayout)
{
    const QList<FakeMutter::Screen> start = {{"eDP-1", {1280, 800}, {0, 0}, 1}, {"HDMI-1", {640, 480}, {1280, 0}, 1}};
    FakeMutter::Service mutter(start, physicalMode);
    QtScreenSource source;
    int announced = 0;
    // Counts every layoutChanged over all steps; each step's expected count is a running total.
    QObject::connect(&source, &ScreenSource::layoutChanged, [&] { ++announced; });
    const auto external = [&] { return named(source.screens(), "HDMI-1"); };
    // The first step waits for the scale to reach 2, so both of its changes have been handled
    // before the count of 0 is checked. The move to y 320 and then the new 800x600 mode each add
    // one.
    const struct
    {
        const char *label;
        QList<QList<FakeMutter::Screen>> changes; // announced one after the other
        std::function<bool()> landed;            // the last change is in the snapshot
        int announced;                           // layouts announced so far
    } steps[] = {
        {"the same monitors, then a new scale over the same pixels",
         {start, {{"eDP-1", {1280, 800}, {0, 0}, 2}, {"HDMI-1", {640, 480}, {1280, 0}, 2}}},
         [&] { return external().backingScale == 2; }, 0},
        {"the external display moves", {{{"eDP-1", {1280, 800}, {0, 0}, 2}, {"HDMI-1", {640, 480}, {1280, 320}, 2}}},
         [&] { return external().pixelGeometry == QRect(1280, 320, 640, 480); }, 1},
        {"the external display gets another mode", {{{"eDP-1", {1280, 800}, {0, 0}, 2}, {"HDMI-1", {800, 600}, {1280, 320}, 2}}},
         [&] { return external().pixelGeometry == QRect(1280, 320, 800, 600); }, 2},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.label);
        for (const auto &screens : step.changes)
            mutter.change(screens);
        // A longer wait here; each step needs the last of its changes to show up in the snapshot.
        EXPECT_TRUE(waitUntil(step.landed, 20000));
        EXPECT_EQ(announced, step.announced);
    }
}

// Mutter's layout is kept: reading it calls nothing (a tray click never waits for the bus), and
// Mutter's MonitorsChanged has it asked again without waiting. Only the owner of Mutter's name is
// heard: a MonitorsChanged from another peer asks nothing, and a peer that takes the name once
// Mutter has gone is used only once it has answered, with a line in the log.
TEST(MutterDisplayConfig, TheLayoutIsKeptAndHeardFromTheNamesOwnerOnly)
{
    LogCapture log("orvane.platform");
    // Held in an optional so Mutter's service can be destroyed partway through and its name freed.
    std::optional<FakeMutter::Service> mutter(std::in_place, QList<FakeMutter::Screen>{{"eDP-1", {1280, 800}, {0, 0}, 1}}, physicalMode);
    MutterDisplayLayout kept(QDBusConnection::sessionBus());
    // Reads as 0 while no layout is kept, so the waits below can tell "gone" from any real scale.
    const auto scale = [&] { return kept.layout() ? kept.layout()->monitors.value(0).scale : 0.0; };
    EXPECT_EQ(scale(), 1);
    for (int click = 0; click < 3; ++click)
        EXPECT_EQ(scale(), 1);
    // A single call after four reads shows that reads are served from the kept layout.
    EXPECT_EQ(mutter->calls(), 1) << "asked once, however often it is read";

    // Another peer's MonitorsChanged, seen by the bus before Mutter's own (the stranger's round
    // trip to the bus comes after it).
    const QString strangerName = QStringLiteral("mutter-stranger");
    QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, strangerName);
    ASSERT_TRUE(stranger.send(QDBusMessage::createSignal(QString::fromLatin1(MutterDisplayConfig::path),
                                                         QString::fromLatin1(MutterDisplayConfig::interface),
                                                         QStringLiteral("MonitorsChanged"))));
    ASSERT_TRUE(stranger.interface()->serviceOwner(QString::fromLatin1(MutterDisplayConfig::service)).isValid());
    // Mutter's own change; two calls in all afterwards shows the stranger's signal asked for
    // nothing.
    mutter->change({{"eDP-1", {1280, 800}, {0, 0}, 2}});
    EXPECT_TRUE(waitUntil([&] { return scale() == 2; }));
    EXPECT_EQ(mutter->calls(), 2) << "asked again for Mutter's MonitorsChanged only";
    QDBusConnection::disconnectFromBus(strangerName);

    // Destroying the service gives up Mutter's name on the bus.
    mutter.reset();
    EXPECT_TRUE(waitUntil([&] { return !kept.layout(); })) << "Mutter gone, its layout is gone";
    // An empty error marks Mutter's absence, not a fault.
    EXPECT_EQ(kept.layout().error(), QString());
    FakeMutter::Service peer({{"eDP-1", {1280, 800}, {0, 0}, 1.5}}, physicalMode);
    EXPECT_TRUE(waitUntil([&] { return scale() == 1.5; })) << "the name's new owner, once it has answered";
    // The change of owner has to leave a "is now owned by" line in the captured log.
    EXPECT_FALSE(log.lines().filter(QStringLiteral("is now owned by")).isEmpty()) << log.lines().join(u'\n').toStdString();
}
