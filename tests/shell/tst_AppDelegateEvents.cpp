#include "AppNotificationCenter.h"
#include "LaunchWindow.h"
#include "QtPrinters.h"
#include "ShellTestScope.h"
#include "TestUtil.h"

#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Records the activation notifications the delegate posts.
class PostedNames
{
public:
    PostedNames()
    {
        for (const char *name : {NotificationName::ApplicationWillResignActive, NotificationName::ApplicationWillBecomeActive,
                                 NotificationName::ApplicationDidBecomeActive})
            AppNotificationCenter::shared()->observe(QString::fromLatin1(name), &m_context,
                                                     [this, name](const QVariantMap &) { names << QString::fromLatin1(name); });
    }
    QStringList take() { return std::exchange(names, {}); }
    QStringList names;

private:
    QObject m_context;
};

} // namespace

TEST(AppDelegateEvents, ResignActiveClosesThePopoverAndStampsTheTime)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    delegate.applicationStateChanged(Qt::ApplicationActive);
    delegate.togglePopover();
    QCoreApplication::processEvents();
    ASSERT_TRUE(delegate.popover()->isVisible());
    PostedNames posted;

    scope.time.clock().setNowMs(1'700'000'123'500); // rounds to ...124
    delegate.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(delegate.popover()->isVisible());
    EXPECT_EQ(delegate.resignActiveAt(), std::optional<qint64>(1'700'000'124));
    EXPECT_EQ(posted.take(), QStringList{QStringLiteral("ApplicationWillResignActive")});
    EXPECT_EQ(scope.analytics.count(QStringLiteral("app_resign_active")), 1);

    delegate.applicationStateChanged(Qt::ApplicationHidden); // still inactive: nothing new
    EXPECT_TRUE(posted.take().isEmpty());

    delegate.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(delegate.resignActiveAt(), std::nullopt);
    EXPECT_EQ(posted.take(), (QStringList{QStringLiteral("ApplicationWillBecomeActive"), QStringLiteral("ApplicationDidBecomeActive")}));

    // With the popover closed, resigning only stamps, posts and logs.
    scope.time.clock().setNowMs(1'700'000'200'000);
    delegate.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(delegate.resignActiveAt(), std::optional<qint64>(1'700'000'200));
    EXPECT_EQ(posted.take(), QStringList{QStringLiteral("ApplicationWillResignActive")});
    EXPECT_EQ(scope.analytics.count(QStringLiteral("app_resign_active")), 2);
}

// The popover closes when it loses the focus. A click on the tray icon that took the focus away
// (it arrives right after) must not open it again; a later click does.
TEST(AppDelegateEvents, TheClickThatTookTheFocusDoesNotReopenThePopover)
{
    const struct {
        qint64 clickAfterMs;
        bool reopens;
    } cases[] = {{0, false}, {PopoverWindow::focusLossClickMs - 1, false}, {PopoverWindow::focusLossClickMs, true}};
    for (const auto &c : cases) {
        ShellTestScope scope;
        scope.prefs->setIsLaunchSilently(true);
        AppDelegate &delegate = scope.launch();
        delegate.statusItemLeftClicked();
        PopoverWindow *popover = delegate.popover();
        ASSERT_TRUE(waitUntil([&] { return popover->isActive(); }));

        QWindow elsewhere;
        elsewhere.resize(50, 50);
        elsewhere.show();
        elsewhere.requestActivate();
        ASSERT_TRUE(waitUntil([&] { return !popover->isVisible(); })) << "losing the focus closes the popover";

        scope.time.clock().advanceMs(c.clickAfterMs);
        delegate.statusItemLeftClicked();
        EXPECT_EQ(popover->isVisible(), c.reopens) << c.clickAfterMs << " ms after";
        EXPECT_EQ(scope.analytics.count(QStringLiteral("statusbar_left_mouse_up")), 2);
        EXPECT_EQ(scope.analytics.count(QStringLiteral("toggle_popover")), 2);
    }
}

TEST(AppDelegateEvents, ReopenTogglesThePopoverUnlessAWindowIsVisible)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    scope.services.take();
    delegate.applicationShouldHandleReopen();
    EXPECT_TRUE(delegate.popover()->isVisible());
    EXPECT_EQ(scope.services.take(), QStringList{QStringLiteral("freshenCurrentList")});
    delegate.applicationShouldHandleReopen();
    EXPECT_FALSE(delegate.popover()->isVisible());

    delegate.window()->show(); // a visible window: reopening leaves the popover alone
    delegate.applicationShouldHandleReopen();
    EXPECT_FALSE(delegate.popover()->isVisible());
    EXPECT_EQ(scope.analytics.count(QStringLiteral("app_reopen")), 3);
}

TEST(AppDelegateEvents, PopoverNotificationsShowAndCloseIt)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    scope.services.take();
    const bool firstShownBefore = delegate.isPopoverFirstShown();

    AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::PopoverShouldShow));
    EXPECT_TRUE(delegate.popover()->isVisible());
    AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::PopoverShouldShow)); // shown again, stays
    EXPECT_TRUE(delegate.popover()->isVisible());
    // Each showing freshens the current list as a click does, or a list that became current
    // while the popover was away would show an empty feed.
    EXPECT_EQ(scope.services.take(), (QStringList{QStringLiteral("freshenCurrentList"), QStringLiteral("freshenCurrentList")}));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("toggle_popover")), 0);
    EXPECT_EQ(delegate.isPopoverFirstShown(), firstShownBefore);

    AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::PopoverShouldClose));
    EXPECT_FALSE(delegate.popover()->isVisible());
}

// The push token is stored only once the service has taken it, so a failed send is not lost.
TEST(AppDelegateEvents, PushTokenIsStoredOnlyWhenTheServiceTookIt)
{
    ShellTestScope scope;
    AppDelegate &delegate = scope.launch();
    auto &sends = scope.services.pushTokenSends;
    const QByteArray a = QByteArray::fromHex("00ff10ab");
    const QByteArray b = QByteArray::fromHex("deadbeef");
    const QByteArray c = QByteArray::fromHex("c0ffee");

    delegate.didRegisterForRemoteNotifications(a);
    ASSERT_EQ(sends.size(), 1);
    EXPECT_EQ(sends[0].first, QStringLiteral("00ff10ab")); // two lower-case hex digits a byte
    EXPECT_TRUE(scope.prefs->apnsToken().isNull()) << "not stored before the answer";
    sends[0].second(false);
    EXPECT_TRUE(scope.prefs->apnsToken().isNull());

    delegate.resendPushToken(); // as after a check-in
    ASSERT_EQ(sends.size(), 2);
    delegate.didRegisterForRemoteNotifications(a); // the same token again: sent again
    ASSERT_EQ(sends.size(), 3);
    sends[2].second(true);
    EXPECT_EQ(scope.prefs->apnsToken(), QStringLiteral("00ff10ab"));

    delegate.didRegisterForRemoteNotifications(a); // the stored token: nothing to send
    delegate.resendPushToken();
    EXPECT_EQ(sends.size(), 3);

    // A newer token wins over an older one taken late.
    delegate.didRegisterForRemoteNotifications(b);
    delegate.didRegisterForRemoteNotifications(c);
    ASSERT_EQ(sends.size(), 5);
    sends[4].second(true);
    EXPECT_EQ(scope.prefs->apnsToken(), QStringLiteral("c0ffee"));
    sends[3].second(true);
    EXPECT_EQ(scope.prefs->apnsToken(), QStringLiteral("c0ffee"));
}

TEST(AppDelegateEvents, PushPayloadsGoToTheNotificationCentreUnchanged)
{
    ShellTestScope scope;
    scope.launch();
    const QVariantMap payload{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("category"), QStringLiteral("LINK")}}},
                              {QStringLiteral("data"), QVariantMap{{QStringLiteral("url"), QStringLiteral("https://example.org/")}}}};
    emit scope.push.didReceive(payload);
    emit scope.push.didReceive(payload);
    EXPECT_EQ(scope.services.notifications, (QList<QVariantMap>{payload, payload}));
}
