// test-options: xvfb
#include "LateTray.h"
#include "OrvaneWindows.h"
#include "PopoverFollower.h"
#include "PopoverPlacement.h"
#include "QtPrinters.h"
#include "ShellTestScope.h"
#include "TestUtil.h"
#include "X11RootPosition.h"

#include <QGuiApplication>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {
// Where the first popover goes for an icon at `icon`.
QPoint popoverFor(const QRect &icon)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return PopoverPlacement::near(icon, PopoverWindow::contentSize, area);
}

// Whether Qt knows the room the tray's panel keeps, if it keeps any.
bool workAreaIsKnown(const LateTray &tray)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    return tray.keepsRoom() ? available.bottom() < tray.panel().top() : available.bottom() >= tray.panel().top();
}

// Where the X server has the window, once it has done every request Qt made so far.
QPoint serverPosition(const QWindow *window)
{
    return X11RootPosition::of(window).value_or(QPoint(-1, -1));
}

// Lets the fake clock keep pace with the real one while the X server and the tray do their part.
bool waitWithFakeTime(ShellTestScope &scope, const std::function<bool()> &done, int limitMs = 15000)
{
    QElapsedTimer step;
    step.start();
    return waitUntil([&] {
        if (step.hasExpired(AppDelegate::firstShowRetryMs)) {
            scope.time.scheduler().advance(AppDelegate::firstShowRetryMs);
            step.restart();
        }
        return done();
    }, limitMs);
}

// Launches over `tray`, which places the icon soon; the popover once it has opened right above
// the icon, or null.
PopoverWindow *openAboveTheIcon(ShellTestScope &scope, const LateTray &tray)
{
    if (!waitUntil([&] { return workAreaIsKnown(tray); }))
        return nullptr;
    AppDelegate &delegate = scope.launch();
    if (!waitWithFakeTime(scope, [&] { return delegate.hasPopoverWindow() && delegate.popover()->isShown(); }))
        return nullptr;
    PopoverWindow *popover = delegate.popover();
    const QPoint at = serverPosition(popover), wanted = popoverFor(tray.iconPlace());
    EXPECT_EQ(at, wanted) << "the popover opens right above the icon";
    return at == wanted ? popover : nullptr;
}
} // namespace

// A tray along the bottom of the screen that places the icon late: the popover of the first
// launch waits for that place (not Qt's placeholder at the screen's corner, nor the corner where
// a tray holds the icon before it shows it) and opens right above the icon.
TEST(FirstPopover, WaitsUntilTheTrayShowsTheIconOnItsPanel)
{
    const struct {
        const char *what;
        LateTray::Embedding embedding;
    } cases[] = {
        {"taken into the panel when placed", LateTray::Embedding::WhenPlaced},
        {"taken in at once, shown in the corner, then placed", LateTray::Embedding::AtOnce},
        {"taken in at once over the panel, shown when placed", LateTray::Embedding::AtOnceInPlace},
    };
    for (const auto &c : cases) {
        LateTray tray(1500, c.embedding);
        ShellTestScope scope;
        ASSERT_TRUE(waitUntil([&] { return workAreaIsKnown(tray); })) << c.what;
        AppDelegate &delegate = scope.launch();
        ASSERT_FALSE(delegate.statusItem()->isStatusNotifierItem());
        ASSERT_TRUE(waitWithFakeTime(scope, [&] { return delegate.hasPopoverWindow() && delegate.popover()->isShown(); }))
            << c.what << ": the popover shows once at launch";
        EXPECT_TRUE(tray.hasPlacedIcon()) << c.what << ": not before the tray has placed the icon";
        EXPECT_EQ(delegate.popover()->position(), popoverFor(tray.iconPlace()))
            << c.what << ": right above the icon " << qtDebugText(tray.iconPlace());
    }
}

// A tray that places the icon only after the first popover stopped waiting for it and opened at
// the screen's corner: the popover goes to the icon once the tray shows it on its panel.
TEST(FirstPopover, GoesToAnIconPlacedAfterItOpenedAnyway)
{
    LateTray tray(LateTray::whenTold);
    ShellTestScope scope;
    AppDelegate &delegate = scope.launch();
    ASSERT_TRUE(waitUntil([&] { return tray.hasIcon(); })) << "the icon asks the tray to dock";
    // The waiting for a place runs out (a retry each turn of the fake clock).
    ASSERT_TRUE(waitUntil([&] {
        scope.time.scheduler().advance(AppDelegate::firstShowRetryMs);
        return delegate.hasPopoverWindow() && delegate.popover()->isShown();
    })) << "the popover shows once at launch, placed icon or not";
    PopoverWindow *popover = delegate.popover();
    const QPoint corner = PopoverPlacement::topRight(PopoverWindow::contentSize, QGuiApplication::primaryScreen()->availableGeometry());
    ASSERT_TRUE(waitUntil([&] { return serverPosition(popover) == corner; })) << qtDebugText(serverPosition(popover));

    tray.placeNow();
    EXPECT_TRUE(waitWithFakeTime(scope, [&] { return serverPosition(popover) == popoverFor(tray.iconPlace()); }))
        << "the popover goes to the icon at " << qtDebugText(tray.iconPlace()) << ", it is at "
        << qtDebugText(serverPosition(popover));
}

// The tray moves the icon after the first popover has opened above it (as a panel does when other
// icons come in beside it): the popover goes along, until the user has done anything with it.
TEST(FirstPopover, FollowsTheIconUntilTheUserTouchesIt)
{
    const struct {
        const char *what;
        std::function<bool(const QRect &popover, WId id)> touch;
    } cases[] = {
        {"a click", [](const QRect &popover, WId) { return OrvaneWindows::click(popover.bottomLeft() + QPoint(8, -8)); }},
        {"a scroll", [](const QRect &popover, WId) { return OrvaneWindows::click(popover.center(), 5); }},
        {"moved by another program",
         [](const QRect &popover, WId id) {
             return OrvaneWindows::xdotool({QStringLiteral("windowmove"), QString::number(id),
                                            QString::number(popover.x() - 60), QString::number(popover.y())});
         }},
    };
    for (const auto &c : cases) {
        LateTray tray(300, LateTray::Embedding::AtOnce);
        ShellTestScope scope;
        PopoverWindow *popover = openAboveTheIcon(scope, tray);
        ASSERT_TRUE(popover) << c.what;

        tray.moveIconBy(-200);
        EXPECT_TRUE(waitWithFakeTime(scope, [&] { return serverPosition(popover) == popoverFor(tray.iconPlace()); }))
            << c.what << ": the popover follows the icon to " << qtDebugText(tray.iconPlace()) << ", it is at "
            << qtDebugText(serverPosition(popover));

        ASSERT_TRUE(c.touch(QRect(serverPosition(popover), PopoverWindow::contentSize), popover->winId())) << c.what;
        ASSERT_TRUE(waitUntil([&] { return popover->isTouched(); })) << c.what;
        ASSERT_TRUE(popover->isShown()) << c.what;
        const QPoint touched = serverPosition(popover);
        tray.moveIconBy(-200);
        scope.time.scheduler().advance(10 * PopoverFollower::intervalMs);
        EXPECT_EQ(serverPosition(popover), touched) << c.what << ": touched, it stays where it is";
    }
}

// The popover stops asking the X server where the icon is once the icon has stayed in one place
// on the panel for a while, or, should the tray keep moving it, after a bound: a move after that
// is not followed.
TEST(FirstPopover, StopsFollowingOnceTheIconHasSettled)
{
    const struct {
        const char *what;
        qint64 moveEveryMs; // 0: the icon stays where it is
    } cases[] = {
        {"an icon that stays put", 0},
        {"an icon the tray keeps moving", PopoverFollower::settledAfterMs / 2},
    };
    for (const auto &c : cases) {
        LateTray tray(300, LateTray::Embedding::AtOnce);
        ShellTestScope scope;
        PopoverWindow *popover = openAboveTheIcon(scope, tray);
        ASSERT_TRUE(popover) << c.what;

        if (c.moveEveryMs) {
            for (qint64 t = 0, step = 0; t < PopoverFollower::followAtMostMs; t += c.moveEveryMs) {
                tray.moveIconBy(++step % 2 ? -40 : 40);
                scope.time.scheduler().advance(c.moveEveryMs);
            }
        } else {
            scope.time.scheduler().advance(PopoverFollower::settledAfterMs + PopoverFollower::intervalMs);
        }
        ASSERT_TRUE(popover->isShown()) << c.what;
        const QPoint settled = serverPosition(popover);
        tray.moveIconBy(-200);
        scope.time.scheduler().advance(10 * PopoverFollower::intervalMs);
        EXPECT_EQ(serverPosition(popover), settled) << c.what << ": no longer followed";
    }
}

// Whether the tray is a StatusNotifierItem host is asked of the bus once at start-up.
TEST(FirstPopover, TheTrayKindIsAskedOfTheBusOnce)
{
    LateTray tray(0);
    QSystemTrayIcon::isSystemTrayAvailable(); // Qt's own question of the bus, once per process
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--session"), QStringLiteral("type='method_call',member='NameHasOwner'")});
    QByteArray seen;
    ASSERT_TRUE(waitUntil([&] { return (seen += monitor.readAll()).contains("NameLost"); }, 10000)) << "the monitor listens";

    ShellTestScope scope;
    AppDelegate &delegate = scope.launch();
    waitWithFakeTime(scope, [&] { return delegate.hasPopoverWindow() && delegate.popover()->isShown(); });
    // Everything asked before this question has reached the monitor once this one has.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("com.marrowfen.Orvane.Test.End"));
    ASSERT_TRUE(waitUntil([&] { return (seen += monitor.readAll()).contains("com.marrowfen.Orvane.Test.End"); }, 10000));
    monitor.kill();
    monitor.waitForFinished();
    EXPECT_EQ(seen.count("string \"org.kde.StatusNotifierWatcher\""), 1) << seen.toStdString();
}
