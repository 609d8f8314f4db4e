#include "QtPrinters.h"

#include "AnimationClock.h"
#include "AppNotificationCenter.h"
#include "Clock.h"
#include "ExpandListModel.h"
#include "FakeScheduler.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "ScopedRealm.h"
#include "Theme.h"

#include <QAbstractItemModelTester>
#include <QEasingCurve>
#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace {

// A database holding the random photos "r1".."r3" and fake time.
class ExpandListTest : public ::testing::Test
{
protected:
    ExpandListTest()
    {
        realm->write([&] {
            for (const char *id : {"r1", "r2", "r3"})
                realm->add(Photo::make({.id = QString::fromLatin1(id), .type = QStringLiteral("random"), .width = 1920, .height = 1080}));
        });
    }
    Preferences &prefs() { return realm.preferences(); }
    qint64 now() const { return Clock::shared()->now(); }
    QStringList shownIds(const ExpandListModel &m) const
    {
        QStringList out;
        const int role = m.roleNames().key("photoId");
        for (int row = 0; row < m.rowCount(); ++row)
            out << m.data(m.index(row), role).toString();
        return out;
    }
    // The strip on screen with the given set.
    std::unique_ptr<ExpandListModel> strip(const QStringList &ids)
    {
        auto m = std::make_unique<ExpandListModel>();
        m->setLatestRandomPhotoIds(ids);
        m->setShown(true);
        return m;
    }

    ScopedRealm realm;
    ScopedFakeTime time;
};

} // namespace

// Each case: the sticky setting, the set, then the shown count and chevron after each click.
TEST_F(ExpandListTest, FoldRules)
{
    struct Step
    {
        int showCount;
        bool unfolded;
    };
    const struct
    {
        const char *label;
        bool sticky;
        QStringList ids;
        QList<Step> steps; // the first before any click
        QStringList counts; // "count" of each click
    } cases[] = {
        {"sticky, three photos", true, {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}, {{1, false}, {3, true}, {1, false}}, {QStringLiteral("3"), QStringLiteral("1")}},
        {"sticky, one photo", true, {QStringLiteral("r1")}, {{1, true}, {0, false}, {1, true}}, {QStringLiteral("0"), QStringLiteral("1")}},
        {"not sticky, two photos", false, {QStringLiteral("r1"), QStringLiteral("r2")}, {{0, false}, {2, true}, {0, false}, {2, true}}, {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2")}},
    };
    for (const auto &c : cases) {
        RecordingAnalytics analytics;
        prefs().setIsShowStickyRandomWallpapers(c.sticky);
        auto m = strip(c.ids);
        QAbstractItemModelTester tester(m.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            if (i > 0)
                m->toggleExpanded();
            EXPECT_EQ(m->showCount(), c.steps[i].showCount) << c.label << " step " << i;
            EXPECT_EQ(m->rowCount(), std::min(c.steps[i].showCount, int(c.ids.size()))) << c.label << " step " << i;
            EXPECT_EQ(m->isUnfolded(), c.steps[i].unfolded) << c.label << " step " << i;
        }
        QStringList counts;
        for (const auto &e : analytics.events) {
            EXPECT_EQ(e.first, QStringLiteral("random_expanded_click"));
            counts << e.second.value(QStringLiteral("count"));
        }
        EXPECT_EQ(counts, c.counts) << c.label;
    }
}

// A new set keeps the shown count; only the number of photos changes.
TEST_F(ExpandListTest, NewSetOfOneWhileUnfoldedToThree)
{
    auto m = strip({QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
    m->toggleExpanded();
    ASSERT_EQ(m->showCount(), 3);
    m->setLatestRandomPhotoIds({QStringLiteral("r2")});
    EXPECT_EQ(m->showCount(), 3);
    EXPECT_EQ(shownIds(*m), QStringList{QStringLiteral("r2")});
    EXPECT_TRUE(m->isUnfolded());
    m->toggleExpanded();
    EXPECT_EQ(m->showCount(), 0);
}

// Photos come in stored order as detached copies; missing ones are skipped.
TEST_F(ExpandListTest, PhotosAreDetachedCopiesInStoredOrder)
{
    prefs().setIsShowStickyRandomWallpapers(false);
    auto m = strip({QStringLiteral("r3"), QStringLiteral("gone"), QStringLiteral("r1")});
    m->toggleExpanded();
    EXPECT_EQ(shownIds(*m), QStringList({QStringLiteral("r1"), QStringLiteral("r3")}));
    realm->write([&] { realm->remove(*realm->object<Photo>(QStringLiteral("r1"))); });
    EXPECT_EQ(m->photos().first()->id(), QStringLiteral("r1")); // still valid
}

// The tip is stamped at the first click only; the chevron stays until then, and afterwards
// fades on the first tick more than five whole seconds after the last enter or leave.
TEST_F(ExpandListTest, TipThenIdleHide)
{
    auto m = strip({QStringLiteral("r1"), QStringLiteral("r2")});
    EXPECT_TRUE(m->showsTip());
    time.scheduler().advance(30'000);
    EXPECT_TRUE(m->showsChevron()); // the tip is not used yet

    const qint64 clickedAt = now();
    m->toggleExpanded();
    EXPECT_EQ(prefs().showMoreRandomWallpaperFirstEventAt(), clickedAt);
    EXPECT_FALSE(m->showsTip());
    time.scheduler().advance(5000);
    m->toggleExpanded();
    EXPECT_EQ(prefs().showMoreRandomWallpaperFirstEventAt(), clickedAt); // stamped once

    m->hover(true);
    const qint64 hoveredAt = now();
    time.scheduler().advance(5000);
    EXPECT_TRUE(m->showsChevron()); // exactly five seconds: not more
    time.scheduler().advance(1000);
    EXPECT_FALSE(m->showsChevron());
    EXPECT_EQ(now() - hoveredAt, 6);

    // Resting over the strip does not keep it; leaving brings it back.
    m->hover(false);
    EXPECT_TRUE(m->showsChevron());
}

TEST_F(ExpandListTest, BecomingActiveBringsTheChevronBackHalfASecondLater)
{
    prefs().setShowMoreRandomWallpaperFirstEventAt(now() - 100);
    auto m = strip({QStringLiteral("r1")});
    time.scheduler().advance(7000);
    ASSERT_FALSE(m->showsChevron());
    AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive));
    time.scheduler().advance(499);
    EXPECT_FALSE(m->showsChevron());
    time.scheduler().advance(1);
    EXPECT_TRUE(m->showsChevron());
    EXPECT_EQ(m->lastHoverAt(), now()); // the five idle seconds start again
    time.scheduler().advance(5000); // ticks up to four seconds after it
    EXPECT_TRUE(m->showsChevron());
    time.scheduler().advance(1500); // five, then six
    EXPECT_FALSE(m->showsChevron());
}

// The idle timer runs whenever the strip is on screen, also after it has been away.
TEST_F(ExpandListTest, IdleTimerRunsAgainAfterDisappearAndAppear)
{
    prefs().setShowMoreRandomWallpaperFirstEventAt(now() - 100);
    auto m = strip({QStringLiteral("r1")});
    m->setShown(false);
    time.scheduler().advance(10'000);
    EXPECT_TRUE(m->showsChevron()); // no ticks while away
    m->setShown(true);
    time.scheduler().advance(1000);
    EXPECT_FALSE(m->showsChevron());
}

TEST_F(ExpandListTest, ANewSetAfterAnEmptyOneShowsTheChevron)
{
    prefs().setShowMoreRandomWallpaperFirstEventAt(now() - 100);
    auto m = strip({});
    time.scheduler().advance(7000);
    EXPECT_FALSE(m->isShowChevron());
    EXPECT_FALSE(m->showsChevron()); // nothing to unfold: no chevron anyway
    m->setLatestRandomPhotoIds({QStringLiteral("r1")});
    EXPECT_TRUE(m->showsChevron());
    EXPECT_EQ(m->lastHoverAt(), now());
}

// The view shows the card delegate for each card and a chevron that folds them.
TEST_F(ExpandListTest, ViewShowsCardsAndToggles)
{
    QuickHarness ui;
    AnimationClock clock;
    ASSERT_TRUE(ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                           "Item { width: 280; height: 400\n"
                           "  ExpandListView { objectName: \"strip\"; y: 20\n"
                           "    model: ExpandListModel { latestRandomPhotoIds: [\"r1\", \"r2\", \"r3\"] }\n"
                           "    cardDelegate: Rectangle { required property string photoId\n"
                           "      objectName: \"card-\" + photoId; width: 280; height: 100; color: \"red\" }\n}\n}\n"))
        << ui.errors().toStdString();
    QQuickItem *root = ui.find(QStringLiteral("strip"));
    // The column places the cards and takes its height only when the window polishes its next
    // frame, which a real-time update timer brings: waited for rather than raced. The strip then
    // animates to its new height, and the strip's own column takes it at the polish after.
    const auto settle = [&] {
        clock.advanceBy(1000);
        const bool placed = QQuickTest::qWaitForPolish(&ui.window());
        clock.advanceBy(1000);
        return placed && QQuickTest::qWaitForPolish(&ui.window());
    };
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ui.find(QStringLiteral("card-r1")));
    EXPECT_FALSE(ui.find(QStringLiteral("card-r2")));
    EXPECT_EQ(root->height(), 103);
    EXPECT_TRUE(ui.find(QStringLiteral("tip"))->isVisible());
    QQuickItem *chevron = ui.find(QStringLiteral("chevron"));
    EXPECT_TRUE(chevron->isVisible());
    ui.click(chevron);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ui.find(QStringLiteral("card-r3")));
    EXPECT_EQ(root->height(), 303);
    EXPECT_FALSE(ui.find(QStringLiteral("tip"))->isVisible());
    EXPECT_TRUE(ui.find(QStringLiteral("chevronSymbol"))->property("bold").toBool());
}

// A new set and every fold or unfold change the strip's height with the default animation, so
// the feed under it moves smoothly; cards that come fade in.
TEST_F(ExpandListTest, LoadingAndFoldingAreAnimated)
{
    QuickHarness ui;
    AnimationClock clock;
    ASSERT_TRUE(ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                           "Item { width: 280; height: 400\n"
                           "  ExpandListView { objectName: \"strip\"\n"
                           "    model: ExpandListModel { objectName: \"model\" }\n"
                           "    cardDelegate: Rectangle { required property string photoId\n"
                           "      objectName: \"card-\" + photoId; width: 280; height: 100; color: \"red\" }\n}\n}\n"))
        << ui.errors().toStdString();
    QQuickItem *root = ui.find(QStringLiteral("strip"));
    clock.advanceBy(1000);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window()));
    ASSERT_EQ(root->height(), 3) << "no set: the line alone";
    const int duration = Theme::animationDuration();
    const auto halfway = [&](qreal from, qreal to) {
        clock.advanceBy(0);
        QQuickTest::qWaitForPolish(&ui.window());
        clock.advanceBy(duration / 2);
        QQuickTest::qWaitForPolish(&ui.window());
        EXPECT_GT(root->height(), std::min(from, to) + 5) << from << " to " << to;
        EXPECT_LT(root->height(), std::max(from, to) - 5) << from << " to " << to;
        clock.advanceBy(duration);
        QQuickTest::qWaitForPolish(&ui.window());
        EXPECT_EQ(root->height(), to);
    };

    root->property("model").value<QObject *>()->setProperty("latestRandomPhotoIds", QStringList{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
    halfway(3, 103);
    ui.click(ui.find(QStringLiteral("chevron")));
    halfway(103, 303);
    ui.click(ui.find(QStringLiteral("chevron")));
    halfway(303, 103);
}

// The line and the chevron fold and unfold the strip, each click once; a click just below the
// line, beside the chevron or where a hidden chevron was, is the first feed card's.
TEST_F(ExpandListTest, OnlyTheLineAndTheChevronTakeTheClick)
{
    RecordingAnalytics analytics;
    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *root = ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                           "Item { width: 280; height: 700\n"
                           "  property int cardClicks: 0\n"
                           // The feed's first card under the strip, as the feed lays them out.
                           "  MouseArea { objectName: \"feedCard\"; anchors.top: strip.bottom; width: 280; height: 160\n"
                           "    onClicked: parent.cardClicks++ }\n"
                           "  ExpandListView { id: strip; objectName: \"strip\"; y: 20\n"
                           "    model: ExpandListModel { latestRandomPhotoIds: [\"r1\", \"r2\", \"r3\"] }\n"
                           "    cardDelegate: Rectangle { required property string photoId\n"
                           "      width: 280; height: 100; color: \"red\" }\n}\n}\n");
    ASSERT_TRUE(root) << ui.errors().toStdString();
    QQuickItem *divider = ui.find(QStringLiteral("divider"));
    QQuickItem *chevron = ui.find(QStringLiteral("chevron"));
    const auto toggles = [&] { return analytics.count(QStringLiteral("random_expanded_click")); };
    const auto cardClicks = [&] { return root->property("cardClicks").toInt(); };
    clock.advanceBy(1000);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window()));
    clock.advanceBy(1000); // the strip then animates to its new height
    ASSERT_TRUE(chevron->isVisible());
    ASSERT_GT(chevron->height(), divider->height() + 10) << "the chevron reaches below the line";
    QQuickItem *tip = ui.find(QStringLiteral("tip"));
    ASSERT_TRUE(tip->isVisible());

    const struct
    {
        const char *where;
        QQuickItem *item;
        QPointF at;
        int toggles, cardClicks; // after the click
    } clicks[] = {
        // The tip stands over the row until the first click, and is part of it.
        {"the tip, away from the chevron", tip, {6, tip->height() / 2}, 1, 0},
        {"on the line", divider, {20, 1.5}, 2, 0},
        {"just below the line", divider, {20, 8}, 2, 1},
        {"beside the chevron, below the line", divider, {140 - chevron->width() / 2 - 4, 6}, 2, 2},
        {"the chevron's lower half", chevron, {chevron->width() / 2, chevron->height() - 3}, 3, 2},
        {"the chevron over the line", chevron, {chevron->width() / 2, chevron->height() / 2}, 4, 2},
    };
    for (const auto &c : clicks) {
        ui.click(c.item, c.at);
        clock.advanceBy(1000);
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window()));
        clock.advanceBy(1000); // the strip then animates to its new height
        EXPECT_EQ(toggles(), c.toggles) << c.where;
        EXPECT_EQ(cardClicks(), c.cardClicks) << c.where;
    }

    // Without photos there is no chevron, and its place is the card's.
    ui.find(QStringLiteral("strip"))->property("model").value<QObject *>()->setProperty("latestRandomPhotoIds", QStringList());
    clock.advanceBy(1000);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window()));
    clock.advanceBy(1000); // the strip then animates to its new height
    ASSERT_FALSE(chevron->isVisible());
    ui.click(divider, QPointF(140, 8));
    EXPECT_EQ(toggles(), 4);
    EXPECT_EQ(cardClicks(), 3);
}

// The chevron fades as each change asks: out at an even pace over half a second when the strip
// has been idle, in with the default curve when the pointer comes, in with the default linear
// animation half a second after the application becomes active. Under the pointer the capsule
// shows at 1.0 and outside at 0.9, changing at once; a new set after an empty one shows it at once.
TEST_F(ExpandListTest, TheChevronFadesAsEachChangeAsks)
{
    prefs().setShowMoreRandomWallpaperFirstEventAt(now() - 100); // the tip is used: the chevron may go
    QuickHarness ui;
    AnimationClock clock;
    ASSERT_TRUE(ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                           "Item { width: 280; height: 400\n"
                           "  ExpandListView { objectName: \"strip\"\n"
                           "    model: ExpandListModel { latestRandomPhotoIds: [\"r1\"] }\n"
                           "    cardDelegate: Rectangle { required property string photoId\n"
                           "      width: 280; height: 100; color: \"red\" }\n}\n}\n"))
        << ui.errors().toStdString();
    QQuickItem *strip = ui.find(QStringLiteral("strip"));
    auto *model = qobject_cast<ExpandListModel *>(strip->property("model").value<QObject *>());
    QQuickItem *chevron = ui.find(QStringLiteral("chevron"));
    ASSERT_TRUE(model && chevron);
    // The opacity the capsule is drawn with, and the part of it that the pointer sets.
    const auto drawn = [&] {
        qreal opacity = 1;
        for (QQuickItem *item = chevron; item != strip; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    };
    const auto underPointer = [&] { return model->isHover() ? 1.0 : 0.9; };
    clock.advanceBy(0);
    ASSERT_DOUBLE_EQ(drawn(), 0.9);

    const auto becomeActive = [&] {
        AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive));
        time.scheduler().advance(ExpandListModel::becomeActiveDelayMs);
    };
    const struct
    {
        const char *change;
        std::function<void()> make;
        qreal to; // shown (1) or hidden (0)
        int duration;
        int easing;
    } changes[] = {
        {"idle", [&] { time.scheduler().advance(6000); }, 0, 500, QEasingCurve::Linear},
        {"the pointer enters", [&] { ui.hover(strip); }, 1, Theme::animationDuration(), Theme::animationEasing()},
        {"idle under the pointer", [&] { time.scheduler().advance(6000); }, 0, 500, QEasingCurve::Linear},
        {"the application becomes active", becomeActive, 1, Theme::linearAnimationDuration(), QEasingCurve::Linear},
    };
    for (const auto &c : changes) {
        const qreal from = drawn() / underPointer();
        c.make();
        const auto expected = [&](int ms) {
            const qreal progress = QEasingCurve(QEasingCurve::Type(c.easing)).valueForProgress(qreal(ms) / c.duration);
            return underPointer() * (from + (c.to - from) * progress);
        };
        clock.advanceBy(100);
        EXPECT_NEAR(drawn(), expected(100), 0.02) << c.change;
        clock.advanceBy(c.duration - 100 - 20);
        EXPECT_GT(std::abs(drawn() - underPointer() * c.to), 0.001) << c.change << ": still under way";
        clock.advanceBy(40);
        EXPECT_DOUBLE_EQ(drawn(), underPointer() * c.to) << c.change;
    }

    ui.leave();
    EXPECT_DOUBLE_EQ(drawn(), 0.9) << "at once";
    ui.hover(strip);
    EXPECT_DOUBLE_EQ(drawn(), 1.0) << "at once";
    clock.advanceBy(50);
    EXPECT_DOUBLE_EQ(drawn(), 1.0);

    // Without photos the chevron goes at once; a new set after the empty one shows it at once.
    ui.leave();
    model->setLatestRandomPhotoIds({});
    EXPECT_EQ(drawn(), 0);
    time.scheduler().advance(7000);
    ASSERT_FALSE(model->isShowChevron());
    model->setLatestRandomPhotoIds({QStringLiteral("r2")});
    EXPECT_DOUBLE_EQ(drawn(), 0.9);
}
