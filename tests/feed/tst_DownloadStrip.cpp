#include "QtPrinters.h"

#include "AnimationClock.h"
#include "DownloadStripViewModel.h"
#include "FakeScheduler.h"
#include "QuickHarness.h"
#include "Theme.h"
#include "../wallpaper/WallpaperTestKit.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class DownloadStripTest : public ::testing::Test
{
protected:
    // Runs the steps due within `ms`, then reads the strip.
    void after(qint64 ms) { time.scheduler().advance(ms); }

    ScopedFakeTime time;
    DownloadStripViewModel m;
};

} // namespace

// A set that downloads nothing: in on the next turn, full at 0.15 s, out at 0.3 s, back to 0
// 0.1 s after its slide-out is over (never while the bar is still sliding out).
TEST_F(DownloadStripTest, ShowFillHideAndReset)
{
    m.setIsProgress(true);
    EXPECT_FALSE(m.show());
    after(0);
    EXPECT_TRUE(m.show());
    EXPECT_EQ(m.fractionCompleted(), 0);
    m.setIsProgress(false);
    after(149);
    EXPECT_LT(m.fractionCompleted(), 1.0);
    after(1);
    EXPECT_EQ(m.fractionCompleted(), 1.0);
    after(149);
    EXPECT_TRUE(m.show());
    after(1);
    EXPECT_FALSE(m.show());
    EXPECT_EQ(m.fractionCompleted(), 1.0);
    after(Theme::animationDuration() + 99);
    EXPECT_EQ(m.fractionCompleted(), 1.0) << "full while the strip slides out";
    after(1);
    EXPECT_EQ(m.fractionCompleted(), 0);
}

// By itself the bar creeps 0.01 a tick up to 0.15; the engine's progress only moves it forward.
TEST_F(DownloadStripTest, CreepAndMonotonicFraction)
{
    m.setIsProgress(true);
    after(0);
    after(500);
    EXPECT_NEAR(m.fractionCompleted(), 0.05, 1e-9);
    m.setEngineFraction(0.03); // smaller: ignored
    EXPECT_NEAR(m.fractionCompleted(), 0.05, 1e-9);
    after(2000);
    EXPECT_NEAR(m.fractionCompleted(), 0.15, 1e-9); // and no further
    m.setEngineFraction(0.4);
    EXPECT_EQ(m.fractionCompleted(), 0.4);
    m.setEngineFraction(0.05);
    EXPECT_EQ(m.fractionCompleted(), 0.4);
    m.setEngineFraction(0.0); // the engine's reset at a start
    EXPECT_EQ(m.fractionCompleted(), 0.4);

    // Hidden, the engine's values and the ticks do nothing.
    DownloadStripViewModel hidden;
    hidden.setEngineFraction(0.5);
    after(1000);
    EXPECT_EQ(hidden.fractionCompleted(), 0);
}

// A second set that starts before the first one's strip has left keeps the strip, and its bar
// starts again from 0 (whether the first one's bar was part way or already filled): it creeps,
// then follows the second download.
TEST_F(DownloadStripTest, QuickSecondSetKeepsTheStripWithABarOfItsOwn)
{
    for (const qint64 gap : {50, 150, 200, 299}) {
        DownloadStripViewModel s;
        s.setIsProgress(true);
        after(0);
        s.setEngineFraction(0.6);
        s.setIsProgress(false);
        after(gap);
        s.setIsProgress(true);
        s.setEngineFraction(0); // the engine starts each set at 0
        after(0);
        EXPECT_TRUE(s.show()) << gap;
        EXPECT_EQ(s.fractionCompleted(), 0) << gap;
        after(2000);
        EXPECT_TRUE(s.show()) << gap;
        EXPECT_NEAR(s.fractionCompleted(), 0.15, 1e-9) << gap << ": not the first set's full bar";
        s.setEngineFraction(0.9);
        EXPECT_EQ(s.fractionCompleted(), 0.9) << gap;
        s.setIsProgress(false);
        after(300);
        EXPECT_FALSE(s.show()) << gap;
    }
}

// A set after the strip has left starts a fresh bar.
TEST_F(DownloadStripTest, SetAfterTheStripLeftStartsAtZero)
{
    m.setIsProgress(true);
    after(0);
    m.setIsProgress(false);
    after(350);
    ASSERT_FALSE(m.show());
    m.setIsProgress(true);
    after(0);
    EXPECT_TRUE(m.show());
    EXPECT_EQ(m.fractionCompleted(), 0);
    after(100);
    EXPECT_NEAR(m.fractionCompleted(), 0.01, 1e-9);
}

TEST_F(DownloadStripTest, CancelButtonLook)
{
    EXPECT_EQ(m.cancelBackgroundOpacity(), 1.0);
    EXPECT_EQ(m.cancelForegroundOpacity(), 0.8);
    m.setIsCancelHover(true);
    EXPECT_EQ(m.cancelBackgroundOpacity(), 0.6);
    EXPECT_EQ(m.cancelForegroundOpacity(), 1.0);
}

TEST_F(DownloadStripTest, ThumbnailOfThePhoto)
{
    m.setPhoto({{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("type"), QStringLiteral("photo")}, {QStringLiteral("thumbUrl"), QStringLiteral("http://127.0.0.1/t/p1")}});
    EXPECT_EQ(m.thumbnailUrl(), QUrl(QStringLiteral("http://127.0.0.1/t/p1")));
    m.setPhoto({});
    EXPECT_TRUE(m.thumbnailUrl().isEmpty());
}

// The strip slides in over the bottom of the popover while the engine sets a photo, and its
// cancel button stops the set.
TEST(DownloadStripView, SlidesInAndCancelStopsTheSet)
{
    EngineScope scope;
    Shared<DesktopImageManager>::replace(scope.engine.get());
    {
        QuickHarness ui;
        AnimationClock clock;
        QQuickItem *root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("DesktopImageManagerView"), {}, {280, 630});
        ASSERT_TRUE(root) << ui.errors().toStdString();
        QQuickItem *strip = ui.find(QStringLiteral("strip"));
        EXPECT_FALSE(strip->isVisible());

        scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::hold(), 1);
        Answers answers;
        scope.engine->setDesktopImage(Photo::make({.id = QStringLiteral("p1"), .thumbUrl = QStringLiteral("http://127.0.0.1/t/p1")}), std::nullopt,
                                      answers.completion());
        ASSERT_TRUE(scope.engine->isProgress());
        scope.time.scheduler().runDue();
        clock.advanceBy(1000);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_EQ(strip->y(), 630 - 60);
        EXPECT_EQ(ui.find(QStringLiteral("thumbnail"))->property("url").toUrl(), QUrl(QStringLiteral("http://127.0.0.1/t/p1")));
        // The cancel label's symbol and text stand the default spacing apart.
        QQuickItem *label = ui.find(QStringLiteral("cancelLabel"));
        QQuickItem *icon = label->parentItem()->childItems().constFirst();
        EXPECT_EQ(label->mapToScene({}).x() - icon->mapToScene({icon->width(), 0}).x(), Theme::spacing());

        ui.click(ui.find(QStringLiteral("cancel")));
        EXPECT_EQ(answers.received, QList<bool>{false});
        ASSERT_TRUE(waitUntil([&] { return !scope.engine->isProgress(); }));
        scope.time.scheduler().advance(300);
        QObject *viewModel = root->property("viewModel").value<QObject *>();
        EXPECT_FALSE(viewModel->property("show").toBool());
        EXPECT_FALSE(root->property("isProgress").toBool());
        clock.advanceBy(1000);
        EXPECT_EQ(strip->y(), 630);
        EXPECT_FALSE(strip->isVisible());
        scope.service.release();
        settleEvents();
    }
    Shared<DesktopImageManager>::reset();
}

// Ending a set: while the strip slides out its bar only fills, it never goes back towards 0.
TEST(DownloadStripView, TheBarStaysFullWhileTheStripSlidesOut)
{
    EngineScope scope;
    Shared<DesktopImageManager>::replace(scope.engine.get());
    {
        QuickHarness ui;
        AnimationClock clock;
        QQuickItem *root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("DesktopImageManagerView"), {}, {280, 630});
        ASSERT_TRUE(root) << ui.errors().toStdString();
        QQuickItem *strip = ui.find(QStringLiteral("strip"));
        QQuickItem *bar = ui.find(QStringLiteral("bar"));
        ASSERT_TRUE(bar);
        root->setProperty("isProgress", true);
        scope.time.scheduler().runDue();
        clock.advanceBy(1000);
        ASSERT_TRUE(strip->isVisible());

        root->setProperty("isProgress", false);
        qreal widest = 0;
        int visibleSteps = 0;
        for (int step = 0; step < 60; ++step) { // 1.5 s in steps of 25 ms on both clocks
            scope.time.scheduler().advance(25);
            clock.advanceBy(25);
            if (!strip->isVisible())
                continue;
            ++visibleSteps;
            EXPECT_GE(bar->width(), widest - 0.01) << "at " << (step + 1) * 25 << " ms";
            widest = std::max(widest, bar->width());
        }
        EXPECT_GT(visibleSteps, 20) << "the slide-out was watched";
        EXPECT_EQ(widest, 280);
        EXPECT_FALSE(strip->isVisible());
        EXPECT_EQ(root->property("viewModel").value<QObject *>()->property("fractionCompleted").toDouble(), 0)
            << "reset once it has left";
    }
    Shared<DesktopImageManager>::reset();
}
