#include "AnimationClock.h"
#include "CardFoldTrace.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class NotchViewTest : public ::testing::Test
{
protected:
    QQuickItem *load()
    {
        QQuickItem *card = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("PictureBarPreferencesView"), {},
                                   QSizeF(256, 120));
        EXPECT_TRUE(card) << ui.errors().toStdString();
        return card;
    }
    QQuickItem *find(const char *name) { return ui.find(QString::fromLatin1(name)); }
    bool isOpen() { return find("contentArea")->height() > 0; }
    // Pictures handed to the desktop again since the picture of the folder was shown.
    qsizetype reapplies()
    {
        settleEvents();
        return scope.desktop.calls().size() - shownAt;
    }

    void SetUp() override
    {
        // The external screen shows a picture of the folder: each re-apply hands it over again.
        const QString shown = writeHalves(scope.inFolder(QStringLiteral("shown.jpg")), {1600, 1000});
        ASSERT_TRUE(scope.desktop.set(FakeScreenSource::external(), shown));
        shownAt = scope.desktop.calls().size();
    }

    PagesTestScope scope;
    qsizetype shownAt = 0;
    QuickHarness ui;
    AnimationClock clock;
};

} // namespace

TEST_F(NotchViewTest, TheCardOpensAsTheSettingStandsWhenBuilt)
{
    for (const bool on : {false, true}) {
        scope.prefs().setIsMakeTheNotchDisappear(on);
        ASSERT_TRUE(load());
        EXPECT_EQ(isOpen(), on);
        EXPECT_EQ(find("enableOnMacBookScreenOnly")->isVisible() && isOpen(), on);
    }
}

TEST_F(NotchViewTest, EachSwitchReappliesThePicturesOnce)
{
    ASSERT_TRUE(load());
    const struct { const char *toggle; bool notch, builtInOnly, open; int reapplies; } clicks[] = {
        {"makeTheNotchDisappear", true, true, true, 1},     // switching on opens the card
        {"enableOnMacBookScreenOnly", true, false, true, 2}, // the card stays as it is
        {"enableOnMacBookScreenOnly", true, true, true, 3},
        {"makeTheNotchDisappear", false, true, false, 4},   // switching off folds it
    };
    for (const auto &c : clicks) {
        ui.click(find(c.toggle));
        clock.advanceBy(1000);
        EXPECT_EQ(scope.prefs().isMakeTheNotchDisappear(), c.notch) << c.toggle;
        EXPECT_EQ(scope.prefs().isEnableOnMacBookScreenOnly(), c.builtInOnly) << c.toggle;
        EXPECT_EQ(isOpen(), c.open) << c.toggle;
        EXPECT_EQ(reapplies(), c.reapplies) << c.toggle;
    }
}

TEST_F(NotchViewTest, TheChevronFoldsTheCardWithoutTouchingTheSettings)
{
    scope.prefs().setIsMakeTheNotchDisappear(true);
    ASSERT_TRUE(load());
    ui.click(find("chevron"));
    clock.advanceBy(1000);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(scope.prefs().isMakeTheNotchDisappear());
    EXPECT_TRUE(scope.prefs().isEnableOnMacBookScreenOnly());
    EXPECT_EQ(reapplies(), 0);
    // The next switch of the title sets the card from the setting again.
    ui.click(find("makeTheNotchDisappear"));
    ui.click(find("makeTheNotchDisappear"));
    clock.advanceBy(1000);
    EXPECT_TRUE(isOpen());
}

TEST_F(NotchViewTest, AChangeMadeElsewhereShowsButReappliesNothing)
{
    ASSERT_TRUE(load());
    scope.prefs().setIsMakeTheNotchDisappear(true);
    EXPECT_TRUE(find("makeTheNotchDisappear")->property("checked").toBool());
    EXPECT_EQ(reapplies(), 0);
}

// The title switch folds and unfolds the card with the default animation, through the heights in
// between; a change of the setting made elsewhere folds or unfolds it at once.
TEST_F(NotchViewTest, TheSwitchAnimatesTheFoldAndAChangeMadeElsewhereShowsAtOnce)
{
    ASSERT_TRUE(load());
    ASSERT_EQ(find("contentArea")->height(), 0);
    expectFoldsFollow(find("contentArea"), clock, [&] { ui.click(find("makeTheNotchDisappear")); },
                      [&](bool on) { scope.prefs().setIsMakeTheNotchDisappear(on); },
                      {{"switched on", true, true},
                       {"switched off", false, true},
                       {"set on elsewhere", true, false},
                       {"set off elsewhere", false, false},
                       {"switched on again", true, true}});
    EXPECT_TRUE(scope.prefs().isMakeTheNotchDisappear());
    EXPECT_EQ(reapplies(), 3) << "one for each switch, none for a change made elsewhere";
}
