/*
 * Drives the QML notification presenter and its view model on virtual time: the centre's ticks
 * come from the fake scheduler and the slides from the animation clock. Each test enqueues
 * payloads into a NotificationSpace, ticks so the centre shows one, then settles the slide and
 * checks where the banner slot stands and what it shows. Taps and drags go to named items in the
 * loaded page, and their effect is read back from the space (isShow, hasNotif, queuedCount) and
 * from the recorded analytics and opened links. The view-model tests check the drag rule directly:
 * how far a translation moves the banner and which translations dismiss it.
 */
#include "AnimationClock.h"
#include "AppNotificationCenter.h"
#include "FakeScheduler.h"
#include "NotificationPresenterViewModel.h"
#include "NotificationSpace.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "RecordingExternalOpener.h"
#include "Shared.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds {"aps": {"alert": {"title": …}, "category": …}, "data": …}. The category key is left out
// only for a null string, so an empty but non-null category is still inserted; "data" is left out
// when the map is empty.
QVariantMap payload(const QString &title, const QString &category = QString(), const QVariantMap &data = {})
{
    QVariantMap aps{{QStringLiteral("alert"), QVariantMap{{QStringLiteral("title"), title}}}};
    if (!category.isNull())
        aps.insert(QStringLiteral("category"), category);
    QVariantMap p{{QStringLiteral("aps"), aps}};
    if (!data.isEmpty())
        p.insert(QStringLiteral("data"), data);
    return p;
}

// The presenter over a popover-sized page, with its own centre, in virtual time: the centre's
// ticks run on the fake scheduler and the slides on the animation clock.
class NotificationPresenterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A 280 by 630 page, the size of the popover, with the presenter filling it.
        root = ui.loadQml("import QtQuick\nimport Orvane.Shell\n"
                          "Rectangle { color: \"#3060a0\"\n"
                          "  NotificationPresenter { objectName: \"presenter\"; anchors.fill: parent } }\n",
                          {}, QSizeF(280, 630));
        ASSERT_TRUE(root) << ui.errors().toStdString();
        // Points the presenter at this test's centre instead of the shared one it follows by
        // default.
        ui.find(QStringLiteral("presenter"))->setProperty("space", QVariant::fromValue(&space));
        slot = ui.find(QStringLiteral("bannerSlot"));
        ASSERT_TRUE(slot);
        // The centre shows nothing until the application is active.
        AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive));
    }

    // One presenter tick, then the slide that may follow it.
    void tick()
    {
        time.scheduler().advance(NotificationSpace::presenterIntervalMs);
        settle();
    }
    // 50 ms beyond the slide's duration, so any slide has surely finished.
    void settle() { animations.advanceBy(NotificationPresenterViewModel::animationDuration() + 50); }
    QQuickItem *item(const char *name) const { return ui.find(QString::fromLatin1(name)); }
    QString shownTitle() const { return item("titleText")->property("text").toString(); }
    // On screen means visible and resting at topPadding, so the slide in has ended.
    bool onScreen() const { return slot->isVisible() && slot->y() == NotificationPresenterViewModel::topPadding(); }
    // A drag of the banner by the pointer, `dy` points down (negative: up), in small steps.
    void drag(qreal dy)
    {
        // A point 4 by 4 inside the texts, so the press lands on the banner.
        const QPoint from = item("texts")->mapToScene(QPointF(4, 4)).toPoint();
        QTest::mousePress(&ui.window(), Qt::LeftButton, {}, from);
        const int steps = 8;
        // Eight moves spread the drag evenly: for dy -60, the fourth move is at -30.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(&ui.window(), from + QPoint(0, qRound(dy * i / steps)));
        // The release is at the full offset, which is what decides whether the banner is
        // dismissed.
        QTest::mouseRelease(&ui.window(), Qt::LeftButton, {}, from + QPoint(0, qRound(dy)));
    }

    ScopedFakeTime time;
    // The key-to-text function returns each key unchanged, so texts can be compared with their
    // keys.
    NotificationSpace space{[](const QString &key) { return key; }};
    QuickHarness ui;
    AnimationClock animations;
    RecordingAnalytics analytics;
    QQuickItem *root = nullptr;
    QQuickItem *slot = nullptr;
};

} // namespace

TEST_F(NotificationPresenterTest, SlidesInAtTheTopWithItsWidthAndEaseOut)
{
    EXPECT_FALSE(slot->isVisible()) << "nothing before a notification";
    space.enqueue(payload(QStringLiteral("Fresh pictures")));
    time.scheduler().advance(NotificationSpace::presenterIntervalMs);
    ASSERT_TRUE(space.isShow());

    // Ease-out: past half the way at half the time, in place at the end.
    const qreal hidden = slot->property("hiddenY").toReal();
    // hiddenY plus the slot's height is below zero, so the banner starts wholly off the page.
    EXPECT_LT(hidden + slot->height(), 0) << "it starts above the popover's top";
    animations.advanceBy(NotificationPresenterViewModel::animationDuration() / 2);
    // The share of the way travelled at half the duration; linear motion would give 0.5, and
    // ease-out is ahead of that.
    const qreal halfway = (slot->y() - hidden) / (NotificationPresenterViewModel::topPadding() - hidden);
    EXPECT_GT(halfway, 0.6);
    EXPECT_LT(halfway, 1.0);
    settle();
    EXPECT_TRUE(onScreen());
    // (280 − 230) / 2 = 25.
    EXPECT_EQ(slot->x(), 25) << "centred in the 280-point popover";
    EXPECT_EQ(slot->width(), 230);
    EXPECT_EQ(item("banner")->width(), 230);
    EXPECT_EQ(shownTitle(), QStringLiteral("Fresh pictures"));
    // The texts arrived after the banner was made: they still get their room.
    EXPECT_GT(item("titleText")->width(), 40);
}

// Close, action and a long enough drag up each hide the banner; the centre keeps the notification.
TEST_F(NotificationPresenterTest, HidesOnCloseActionAndDrag)
{
    const struct
    {
        const char *how;
        std::function<void(NotificationPresenterTest &)> dismiss;
        const char *event;
    } cases[] = {
        {"close", [](NotificationPresenterTest &t) {
             t.ui.hover(t.item("texts"));
             t.ui.click(t.item("closeControl"));
         }, "close_notification_view"},
        {"action", [](NotificationPresenterTest &t) { t.ui.click(t.item("actionView")); }, "action_notification"},
        {"drag up", [](NotificationPresenterTest &t) { t.drag(-60); }, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        space.enqueue(payload(QString::fromLatin1(c.how)));
        tick();
        ASSERT_TRUE(onScreen());
        // Clears the events of earlier cases, so only this dismissal is compared.
        analytics.events.clear();
        c.dismiss(*this);
        // The space stops showing at once, before the slide out has run.
        EXPECT_FALSE(space.isShow());
        settle();
        EXPECT_FALSE(slot->isVisible());
        EXPECT_TRUE(space.hasNotif());
        // A drag up records no event; close and action record one each.
        EXPECT_EQ(analytics.names(), c.event ? QStringList{QString::fromLatin1(c.event)} : QStringList{});
        // The drag shift is back at zero after every dismissal, drags included.
        EXPECT_EQ(root->property("dragShift").toReal(), 0);
    }
}

TEST_F(NotificationPresenterTest, AShortDragReturnsTheBannerToItsPlace)
{
    space.enqueue(payload(QStringLiteral("Stay")));
    tick();
    // -12 is short of the 24 points a dismissal needs, and a drag down never dismisses, so both
    // slide back.
    for (qreal dy : {-12.0, 80.0}) {
        drag(dy);
        settle();
        EXPECT_TRUE(space.isShow()) << dy;
        EXPECT_TRUE(onScreen()) << dy;
    }
}

// The link opens once: the banner leaves with the tap, and a tap on it as it goes does nothing.
TEST_F(NotificationPresenterTest, ALinkOpensOnce)
{
    RecordingExternalOpener links;
    space.enqueue(payload(QStringLiteral("Read"), QStringLiteral("LINK"),
                          {{QStringLiteral("url"), QStringLiteral("https://example.org/news")}}));
    tick();
    ASSERT_TRUE(onScreen());
    // Two taps on the action, then one reaching the centre directly; the link still opens only
    // once.
    ui.click(item("actionView"));
    ui.click(item("actionView"));
    space.actionTapped(); // a tap reaching the centre after the banner closed
    settle();
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/news"))});
    // Opening a link records open_about_us in addition to action_notification.
    EXPECT_EQ(analytics.count(QStringLiteral("open_about_us")), 1);
    EXPECT_EQ(analytics.count(QStringLiteral("action_notification")), 1);
    EXPECT_FALSE(slot->isVisible());
}

TEST_F(NotificationPresenterTest, ASecondNotificationReplacesTheFirst)
{
    space.enqueue(payload(QStringLiteral("First")));
    space.enqueue(payload(QStringLiteral("Second"), QStringLiteral("LINK")));
    tick();
    ASSERT_TRUE(onScreen());
    EXPECT_EQ(shownTitle(), QStringLiteral("First"));
    tick();
    // One tick later the first is still shown; the second waits in the queue.
    EXPECT_EQ(shownTitle(), QStringLiteral("First")) << "the second waits while the first is up";

    ui.click(item("actionView"));
    settle();
    EXPECT_FALSE(slot->isVisible());
    // Once the first is hidden, the next tick shows the second.
    tick();
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(shownTitle(), QStringLiteral("Second"));
    EXPECT_TRUE(item("actionImage")->isVisible()) << "its own action, the link arrow";
    // Both payloads have now left the queue.
    EXPECT_EQ(space.queuedCount(), 0);
}

// dragOffset passes up translations through unchanged and scales down ones to a fifth (50 gives
// 10); endDrag dismisses only when the translation is -24 or further up, so -23.5 keeps the
// banner.
TEST(NotificationPresenterViewModel, DragsDismissOnlyFarEnoughUp)
{
    ScopedFakeTime time;
    NotificationSpace space([](const QString &key) { return key; });
    NotificationPresenterViewModel presenter;
    presenter.setSpace(&space);
    AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive));
    const struct
    {
        qreal translation, offset;
        bool dismissed;
    } cases[] = {
        {0, 0, false},     {-10, -10, false}, {-23.5, -23.5, false},
        {-24, -24, true},  {-90, -90, true},  {50, 10, false}, // down: a fifth of the way, never dismisses
    };
    for (const auto &c : cases) {
        // An empty payload is enough to have something shown.
        space.enqueue({});
        time.scheduler().advance(NotificationSpace::presenterIntervalMs);
        ASSERT_TRUE(presenter.shown());
        EXPECT_DOUBLE_EQ(NotificationPresenterViewModel::dragOffset(c.translation), c.offset) << c.translation;
        EXPECT_EQ(presenter.endDrag(c.translation), c.dismissed) << c.translation;
        EXPECT_EQ(space.isShow(), !c.dismissed) << c.translation;
        // Hides it, so the next case's tick can show a new one.
        space.setIsShow(false);
    }
    // With nothing shown, endDrag returns false even for a long drag up.
    EXPECT_FALSE(presenter.endDrag(-90)) << "nothing on screen, nothing to dismiss";
}

// The popover's presenter, made without a centre, presents the shared one.
TEST(NotificationPresenterViewModel, FollowsTheSharedCentreByDefault)
{
    ScopedFakeTime time;
    NotificationSpace space([](const QString &key) { return key; });
    // Installed before the presenter is made, since the presenter picks up the shared centre when
    // it is built; it is reset only after the presenter's scope has closed.
    Shared<NotificationSpace>::replace(&space);
    {
        NotificationPresenterViewModel presenter;
        EXPECT_EQ(presenter.space(), &space);
        AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive));
        space.enqueue(payload(QStringLiteral("Fresh"), QStringLiteral("LINK")));
        time.scheduler().advance(NotificationSpace::presenterIntervalMs);
        EXPECT_TRUE(presenter.shown());
        EXPECT_EQ(presenter.notif().titleText(), QStringLiteral("Fresh"));
        // A LINK notification carries the forward-arrow action image.
        EXPECT_EQ(presenter.notif().actionImageText(), QStringLiteral("arrowshape.turn.up.forward.fill"));
        space.setIsShow(false);
        EXPECT_FALSE(presenter.shown());
        // Hiding clears shown but keeps the notification, so the banner still has content while it
        // slides out.
        EXPECT_TRUE(presenter.hasNotif()) << "kept for the slide out";
    }
    Shared<NotificationSpace>::reset();
}
