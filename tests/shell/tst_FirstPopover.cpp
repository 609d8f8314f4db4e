// test-options: xvfb
#include "LateTray.h"
#include "PopoverPlacement.h"
#include "QtPrinters.h"
#include "ShellTestScope.h"
#include "TestUtil.h"

#include <QGuiApplication>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {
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
} // namespace

// A tray along the bottom of the screen that takes the icon in and places it late: the popover
// of the first launch waits for that place (not Qt's placeholder at the screen's corner) and
// opens right above the icon.
TEST(FirstPopover, WaitsUntilALateTrayHasPlacedTheIcon)
{
    LateTray tray(1500);
    ShellTestScope scope;
    AppDelegate &delegate = scope.launch();
    ASSERT_FALSE(delegate.statusItem()->isStatusNotifierItem());
    ASSERT_TRUE(waitWithFakeTime(scope, [&] { return delegate.hasPopoverWindow() && delegate.popover()->isShown(); }))
        << "the popover shows once at launch";
    EXPECT_TRUE(tray.hasPlacedIcon()) << "not before the tray has placed the icon";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(delegate.popover()->position(), PopoverPlacement::near(tray.iconPlace(), PopoverWindow::contentSize, screen))
        << "right above the icon " << qtDebugText(tray.iconPlace());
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
