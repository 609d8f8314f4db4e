#include "ImageNetworkFactory.h"
#include "LaunchWindow.h"
#include "QtPrinters.h"
#include "ShellTestScope.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <gtest/gtest.h>

// The start-up runs its steps in the documented order; each call notes what had been built then.
TEST(AppDelegateStartup, StepsRunInTheDocumentedOrder)
{
    const QString built = QStringLiteral("window menu popover tray");
    const QString configured = built + u" observers images";
    const struct {
        bool importOn, randomOn;
        QStringList expected;
    } cases[] = {
        {true, false,
         {QStringLiteral("prepareHousekeeping"), QStringLiteral("startAnalytics"),
          u"prepareLists [" + built + u']', u"fetchEndpoint [" + configured + u']',
          u"startWatchingDesktopImageDirectory [" + configured + u']',
          u"importDesktopImageDirectory [" + configured + u']',
          u"registerForRemoteNotifications [" + configured + u" heartbeat]"}},
        {false, true,
         {QStringLiteral("prepareHousekeeping"), QStringLiteral("startAnalytics"),
          u"prepareLists [" + built + u']', u"fetchEndpoint [" + configured + u']',
          u"startWatchingDesktopImageDirectory [" + configured + u']',
          u"registerForRemoteNotifications [" + configured + u" heartbeat]"}},
    };
    for (const auto &c : cases) {
        ShellTestScope scope;
        scope.prefs->setIsImportImageFromDesktopImageDirectory(c.importOn);
        scope.prefs->setIsRandomWallpaper(c.randomOn);
        scope.make();
        scope.services.describe = [&scope] { return scope.state(); };
        scope.launch();
        EXPECT_EQ(scope.services.take(), c.expected) << "import " << c.importOn << ", random " << c.randomOn;
        EXPECT_EQ(AppDelegate::shared(), scope.delegate.get());
    }
}

// After launch: the heartbeat's first tick at 1 s, the random start at 8 s (only when the setting
// was on at launch), and, with no tray on this display, the popover once at 10 s at the top-right
// corner of the main screen.
TEST(AppDelegateStartup, HeartbeatRandomStartAndFirstShowFollow)
{
    ShellTestScope scope;
    scope.prefs->setIsRandomWallpaper(true);
    scope.launch();
    scope.services.take();

    scope.time.scheduler().advance(Heartbeat::intervalMs);
    EXPECT_EQ(scope.services.take(),
              (QStringList{QStringLiteral("refreshApp"), QStringLiteral("refreshDesktopImage"), QStringLiteral("refreshLists")}));

    scope.time.scheduler().advance(AppDelegate::randomStartDelayMs - Heartbeat::intervalMs - 1);
    EXPECT_TRUE(scope.callsBesidesHeartbeat().isEmpty());
    scope.time.scheduler().advance(1);
    EXPECT_EQ(scope.callsBesidesHeartbeat(),
              (QStringList{QStringLiteral("setIsRandomProgress(true)"), QStringLiteral("pickRandomPhotos")}));

    ASSERT_FALSE(StatusItem::isTrayAvailable());
    scope.time.scheduler().advance(10'000 - AppDelegate::randomStartDelayMs - 1);
    EXPECT_FALSE(scope.delegate->popover()->isVisible());
    scope.time.scheduler().advance(1);
    EXPECT_EQ(scope.callsBesidesHeartbeat(), QStringList{QStringLiteral("freshenCurrentList")});
    PopoverWindow *popover = scope.delegate->popover();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->hasContent());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(popover->position(), QPoint(area.right() + 1 - 280, area.top()));
    EXPECT_TRUE(scope.delegate->isPopoverFirstShown());
    EXPECT_EQ(scope.analytics.count(QStringLiteral("toggle_popover")), 1);

    // It gives up once: no more showings.
    popover->dismiss(PopoverWindow::CloseReason::Forced);
    scope.time.scheduler().advance(PopoverWindow::releaseContentAfterMs);
    EXPECT_FALSE(popover->isVisible());
    // The heartbeat and the notification presenter of the popover's banner; no retry is left.
    EXPECT_EQ(scope.time.scheduler().pendingCount(), 2);
}

// Until the popover first shows no Qt Quick window and no QML engine exists; once closed for a
// while it lets its content go, and a showing before then keeps it. Shown again, the content is
// made again.
TEST(AppDelegateStartup, ThePopoverIsMadeWhenFirstShownAndLetsItsContentGoWhenClosed)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    EXPECT_FALSE(delegate.hasPopoverWindow());
    for (QWindow *window : QGuiApplication::allWindows())
        EXPECT_FALSE(qobject_cast<QQuickWindow *>(window)) << window->objectName().toStdString();
    EXPECT_FALSE(scope.engineMade);

    delegate.togglePopover();
    PopoverWindow *popover = delegate.popover();
    ASSERT_TRUE(popover->hasContent());
    EXPECT_TRUE(scope.engineMade);
    // The image downloader configured at launch serves the views.
    ASSERT_TRUE(delegate.imageFactory());
    EXPECT_EQ(scope.engine.networkAccessManagerFactory(),
              static_cast<const QQmlNetworkAccessManagerFactory *>(delegate.imageFactory()));
    const QQuickItem *content = popover->rootObject();
    delegate.togglePopover();
    scope.time.scheduler().advance(PopoverWindow::releaseContentAfterMs - 1);
    delegate.togglePopover(); // back before the content went: the same content
    EXPECT_EQ(popover->rootObject(), content);
    delegate.togglePopover();
    scope.time.scheduler().advance(PopoverWindow::releaseContentAfterMs - 1);
    EXPECT_TRUE(popover->hasContent()) << "the showing in between started the wait again";
    scope.time.scheduler().advance(1);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(popover->hasContent());
    EXPECT_FALSE(popover->rootObject());

    delegate.togglePopover();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->hasContent());
    EXPECT_TRUE(popover->rootObject());
}

TEST(AppDelegateStartup, RandomStartSkipsAChangeAlreadyRunning)
{
    ShellTestScope scope;
    scope.prefs->setIsRandomWallpaper(true);
    scope.services.randomProgress = true;
    scope.launch();
    scope.time.scheduler().advance(AppDelegate::randomStartDelayMs);
    EXPECT_FALSE(scope.callsBesidesHeartbeat().contains(QStringLiteral("pickRandomPhotos")));
}

// The program is about to end without its database: the heartbeat and the auto-change's pending
// start stop, and the services stop their writers; nothing of them comes later.
TEST(AppDelegateStartup, StoppingTheWritersEndsTheHeartbeatAndThePendingRandomStart)
{
    ShellTestScope scope;
    scope.prefs->setIsRandomWallpaper(true);
    scope.launch();
    scope.time.scheduler().advance(Heartbeat::intervalMs);
    scope.services.take();

    scope.delegate->stopWriters();
    EXPECT_EQ(scope.services.take(), QStringList{QStringLiteral("stopWriters")});
    EXPECT_FALSE(scope.delegate->heartbeat()->isRunning());
    scope.time.scheduler().advance(AppDelegate::randomStartDelayMs + 10 * Heartbeat::intervalMs);
    QCoreApplication::processEvents();
    const QStringList later = scope.services.take();
    EXPECT_FALSE(later.contains(QStringLiteral("pickRandomPhotos"))) << later.join(u' ').toStdString();
    EXPECT_FALSE(later.contains(QStringLiteral("refreshLists"))) << later.join(u' ').toStdString();
}

TEST(AppDelegateStartup, SilentLaunchShowsNothingAndClearsTheFlagForTheNextLaunch)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    scope.launch();
    EXPECT_FALSE(scope.prefs->isLaunchSilently());
    EXPECT_TRUE(scope.delegate->isPopoverFirstShown());
    scope.time.scheduler().advance(20'000);
    EXPECT_FALSE(scope.delegate->popover()->isVisible());
    EXPECT_FALSE(scope.delegate->popover()->hasContent());
    EXPECT_EQ(scope.analytics.count(QStringLiteral("toggle_popover")), 0);

    scope.delegate.reset();
    scope.launch(); // the next launch
    scope.time.scheduler().advance(10'000);
    EXPECT_TRUE(scope.delegate->popover()->isVisible());
}

// A click on the tray icon while the first showing still waits shows the popover and ends the
// waiting.
TEST(AppDelegateStartup, AClickBeforeTheFirstShowingEndsTheRetries)
{
    ShellTestScope scope;
    scope.launch();
    scope.time.scheduler().advance(500);
    scope.delegate->statusItemLeftClicked();
    EXPECT_TRUE(scope.delegate->popover()->isVisible());
    scope.delegate->statusItemLeftClicked();
    scope.time.scheduler().advance(20'000);
    EXPECT_FALSE(scope.delegate->popover()->isVisible());
    EXPECT_EQ(scope.analytics.count(QStringLiteral("toggle_popover")), 2);
}

TEST(AppDelegateStartup, WindowsAreBuiltAsDocumented)
{
    ShellTestScope scope;
    AppDelegate &delegate = scope.launch();
    LaunchWindow *window = delegate.window();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->title(), QStringLiteral("Orvane"));
    EXPECT_EQ(window->size(), QSize(666, 480));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->rootObject()) << "the launch window's content loads";

    PopoverWindow *popover = delegate.popover();
    EXPECT_EQ(popover->size(), QSize(280, 630));
    EXPECT_EQ(popover->color(), QColor(QStringLiteral("#222222")));
    EXPECT_TRUE(popover->flags().testFlag(Qt::FramelessWindowHint));
    // The taskbar entry follows "preferences.isShowIconInDock", for both windows.
    for (bool inTaskbar : {false, true, false}) {
        scope.prefs->setIsShowIconInDock(inTaskbar);
        for (QWindow *w : {static_cast<QWindow *>(window), static_cast<QWindow *>(popover)})
            EXPECT_EQ(w->type(), inTaskbar ? Qt::Window : Qt::Tool) << w->objectName().toStdString() << inTaskbar;
    }
}
