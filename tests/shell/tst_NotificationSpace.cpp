// test-options: libs=Qt6::GuiPrivate
#include "QtPrinters.h"
#include "AppNotificationCenter.h"
#include "FakeScheduler.h"
#include "NotificationSpace.h"
#include "RecordingAnalytics.h"
#include "RecordingExternalOpener.h"
#include "RecordingUpdateController.h"
#include "Shared.h"
#include "UpdaterManager.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>

namespace {

// Texts equal their keys, so tests can compare titles with plain strings.
QString keysAsTexts(const QString &key)
{
    return key;
}

void setApplicationActive(bool active)
{
    // Synchronous delivery changes the application state before this returns, which the assertion
    // checks.
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        active ? Qt::ApplicationActive : Qt::ApplicationInactive);
    ASSERT_EQ(QGuiApplication::applicationState() == Qt::ApplicationActive, active);
}

void post(const char *name)
{
    AppNotificationCenter::shared()->post(QString::fromLatin1(name));
}

QVariantMap payload(const QString &title, const QString &category = QString(), const QVariant &url = QVariant())
{
    QVariantMap alert{{QStringLiteral("title"), title}};
    QVariantMap aps{{QStringLiteral("alert"), alert}};
    if (!category.isNull())
        aps.insert(QStringLiteral("category"), category);
    QVariantMap p{{QStringLiteral("aps"), aps}};
    if (url.isValid())
        p.insert(QStringLiteral("data"), QVariantMap{{QStringLiteral("url"), url}});
    return p;
}

QString shownTitle(const NotificationSpace &space)
{
    // Empty unless a notification is both current and shown; a missing title counts as empty.
    return space.isShow() && space.currentNotif() ? space.currentNotif()->title.value_or(QString()) : QString();
}

class NotificationSpaceTest : public ::testing::Test
{
protected:
    // Every test starts with the application inactive, since that state is shared by the whole
    // process.
    void SetUp() override { setApplicationActive(false); }
    void tick() { time.scheduler().advance(NotificationSpace::presenterIntervalMs); }

    ScopedFakeTime time;
};

} // namespace

TEST_F(NotificationSpaceTest, ShowsOneAtATimeInArrivalOrderWhileActive)
{
    NotificationSpace space(keysAsTexts);
    post(NotificationName::ApplicationDidBecomeActive);
    // The second payload comes twice, to show that identical payloads are not merged.
    for (const char *title : {"first", "second", "second"})
        space.enqueue(payload(QString::fromLatin1(title)));

    // The first one shows exactly at presenterIntervalMs and not a millisecond before.
    time.scheduler().advance(NotificationSpace::presenterIntervalMs - 1);
    EXPECT_FALSE(space.isShow()) << "nothing before the first tick";
    time.scheduler().advance(1);
    EXPECT_EQ(shownTitle(space), QStringLiteral("first"));
    tick();
    EXPECT_EQ(shownTitle(space), QStringLiteral("first")) << "the next waits while one is on screen";
    // Both "second" payloads are still queued.
    EXPECT_EQ(space.queuedCount(), 2);

    space.closeTapped();
    EXPECT_FALSE(space.isShow());
    EXPECT_EQ(space.currentNotif()->title, QStringLiteral("first")) << "the closed one is kept";
    tick();
    EXPECT_EQ(shownTitle(space), QStringLiteral("second"));
    // The action on a payload with no category just closes it.
    space.performAction();
    tick();
    EXPECT_EQ(shownTitle(space), QStringLiteral("second")) << "identical payloads show as often as they came";
    space.closeTapped();
    tick();
    // After the last close a tick finds an empty queue and shows nothing.
    EXPECT_FALSE(space.isShow());
    EXPECT_EQ(space.queuedCount(), 0);
}

TEST_F(NotificationSpaceTest, HoldsPayloadsWhileInactive)
{
    NotificationSpace space(keysAsTexts);
    // While inactive, payloads are held and ticks show nothing.
    space.enqueue(payload(QStringLiteral("held")));
    tick();
    tick();
    EXPECT_FALSE(space.isShow());

    post(NotificationName::ApplicationDidBecomeActive);
    tick();
    EXPECT_EQ(shownTitle(space), QStringLiteral("held"));

    // A banner on screen when the application resigns stays on screen.
    post(NotificationName::ApplicationWillResignActive);
    // A payload arriving after the resign is held, so the banner on screen stays the same.
    space.enqueue(payload(QStringLiteral("later")));
    tick();
    EXPECT_EQ(shownTitle(space), QStringLiteral("held"));
    space.closeTapped();
    tick();
    EXPECT_FALSE(space.isShow());
}

TEST_F(NotificationSpaceTest, CreatedWhileTheApplicationIsActiveKnowsIt)
{
    // Made active before the space is built, so the space reads the state when it is created.
    setApplicationActive(true);
    NotificationSpace space(keysAsTexts);
    EXPECT_TRUE(space.isAppActive());
    space.enqueue(payload(QStringLiteral("at once")));
    tick();
    EXPECT_EQ(shownTitle(space), QStringLiteral("at once")) << "not held until the next activation";
    // Back to inactive for the tests that follow.
    setApplicationActive(false);
}

TEST_F(NotificationSpaceTest, ActivationNotificationsPublishAsTheyShould)
{
    NotificationSpace space(keysAsTexts);
    QSignalSpy changes(&space, &NotificationSpace::isAppActiveChanged);
    // The first activation changes the state; the second publishes nothing.
    post(NotificationName::ApplicationDidBecomeActive);
    post(NotificationName::ApplicationDidBecomeActive);
    EXPECT_EQ(changes.count(), 1) << "becoming active while active publishes nothing";
    // Each resign publishes, even when already inactive, so the count goes from 1 to 3.
    post(NotificationName::ApplicationWillResignActive);
    post(NotificationName::ApplicationWillResignActive);
    EXPECT_EQ(changes.count(), 3) << "resigning publishes every time";
    EXPECT_FALSE(space.isAppActive());
}

TEST_F(NotificationSpaceTest, ActionsByCategory)
{
    // The updater owns the controller through the unique_ptr; the raw pointer is kept only to read
    // its calls.
    auto *controller = new RecordingUpdateController;
    UpdaterManager updater{std::unique_ptr<UpdateController>(controller)};
    // Installed as the shared updater for the action; reset at the end of the test.
    Shared<UpdaterManager>::replace(&updater);
    RecordingExternalOpener urls;
    RecordingAnalytics analytics;

    // Only the exact category "UPATE_AVAILABLE" asks for an update check. A LINK opens its URL
    // only when the category is upper case and the URL is an http or https address with a host;
    // every other case opens nothing.
    const struct
    {
        const char *name;
        QVariantMap payload;
        bool updateCheck;
        QList<QUrl> opened;
    } cases[] = {
        {"update", payload(QStringLiteral("u"), QStringLiteral("UPATE_AVAILABLE")), true, {}},
        {"update misspelt in letter case", payload(QStringLiteral("u"), QStringLiteral("upate_available")), false, {}},
        {"correctly spelt update is another category", payload(QStringLiteral("u"), QStringLiteral("UPDATE_AVAILABLE")), false, {}},
        {"https link", payload(QStringLiteral("l"), QStringLiteral("LINK"), QStringLiteral("https://example.test/a?b=1")), false, {QUrl(QStringLiteral("https://example.test/a?b=1"))}},
        {"http link", payload(QStringLiteral("l"), QStringLiteral("LINK"), QStringLiteral("http://example.test/")), false, {QUrl(QStringLiteral("http://example.test/"))}},
        {"file link", payload(QStringLiteral("l"), QStringLiteral("LINK"), QStringLiteral("file:///etc/passwd")), false, {}},
        {"script link", payload(QStringLiteral("l"), QStringLiteral("LINK"), QStringLiteral("javascript:alert(1)")), false, {}},
        {"mail link", payload(QStringLiteral("l"), QStringLiteral("LINK"), QStringLiteral("mailto:a@example.test")), false, {}},
        {"link without a host", payload(QStringLiteral("l"), QStringLiteral("LINK"), QStringLiteral("https:///path")), false, {}},
        {"link that is not an address", payload(QStringLiteral("l"), QStringLiteral("LINK"), QStringLiteral("not an address at all")), false, {}},
        {"link as a number", payload(QStringLiteral("l"), QStringLiteral("LINK"), 42), false, {}},
        {"link without data", payload(QStringLiteral("l"), QStringLiteral("LINK")), false, {}},
        {"link category in another case", payload(QStringLiteral("l"), QStringLiteral("Link"), QStringLiteral("https://example.test/")), false, {}},
        {"other category", payload(QStringLiteral("o"), QStringLiteral("OTHER"), QStringLiteral("https://example.test/")), false, {}},
        {"no category", payload(QStringLiteral("n")), false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh space for each case; the activation below makes it show at the next tick.
        NotificationSpace space(keysAsTexts);
        post(NotificationName::ApplicationDidBecomeActive);
        space.enqueue(c.payload);
        tick();
        ASSERT_TRUE(space.isShow());
        // Clears the records of earlier cases, so only this action's effects are compared.
        controller->calls.clear();
        urls.opened.clear();
        analytics.events.clear();

        space.actionTapped();

        EXPECT_FALSE(space.isShow());
        EXPECT_EQ(controller->calls.contains(QStringLiteral("check")), c.updateCheck);
        EXPECT_EQ(urls.opened, c.opened);
        // Every action records action_notification, and an opened link records open_about_us
        // before it.
        const QStringList events = c.opened.isEmpty() ? QStringList{QStringLiteral("action_notification")}
                                                      : QStringList{QStringLiteral("open_about_us"), QStringLiteral("action_notification")};
        EXPECT_EQ(analytics.names(), events);
        EXPECT_TRUE(space.hasNotif()) << "the notification is kept after its action";
    }
    Shared<UpdaterManager>::reset();
}

TEST_F(NotificationSpaceTest, ActionWithoutNotificationOnlyCloses)
{
    NotificationSpace space(keysAsTexts);
    // Shown with no notification behind it.
    space.setIsShow(true);
    RecordingAnalytics analytics;
    // The action closes it and records no event.
    space.performAction();
    EXPECT_FALSE(space.isShow());
    EXPECT_TRUE(analytics.events.isEmpty());

    space.setIsShow(true);
    // A close records close_notification_view even when there is no notification.
    space.closeTapped();
    EXPECT_FALSE(space.isShow());
    EXPECT_EQ(analytics.names(), QStringList{QStringLiteral("close_notification_view")});
}
