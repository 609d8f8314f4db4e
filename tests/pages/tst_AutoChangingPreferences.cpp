/*
 * Tests the AutoChangingPreferencesView card, loaded into a QuickHarness over a fresh
 * PagesTestScope with a fake animation clock. The card's controls are found by object name,
 * clicked or driven through their signals, and then checked against the preferences they write and
 * the list of outgoing calls. Covered here are the interval picker's mapping from rows to stored
 * codes, its handling of unknown stored codes, the title switch folding the card, the options
 * writing only their own settings, and the padding of the picker row.
 */
#include "AnimationClock.h"
#include "CardFoldTrace.h"
#include "AutoChangingPreferencesViewModel.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class AutoChangingViewTest : public ::testing::Test
{
protected:
    // Each call loads a new card at 256 by 220. On a QML error the test fails with the harness's
    // error text and the call returns null.
    QQuickItem *load()
    {
        QQuickItem *card = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("AutoChangingPreferencesView"), {},
                                   QSizeF(256, 220));
        EXPECT_TRUE(card) << ui.errors().toStdString();
        return card;
    }
    QQuickItem *find(const char *name) { return ui.find(QString::fromLatin1(name)); }
    // Any height above zero counts as open, so a card still partway through its animation counts
    // as open.
    bool isOpen() { return find("contentArea")->height() > 0; }
    // What a user's choice of a row of the pop-up menu does.
    void pick(int row) { QMetaObject::invokeMethod(find("frequency"), "activated", Q_ARG(int, row)); }

    // Members are built in the order they are declared and destroyed in reverse. The harness and
    // its views therefore go before the scope, while the shared objects they observe are still
    // installed.
    PagesTestScope scope;
    QuickHarness ui;
    AnimationClock clock;
};

} // namespace

TEST_F(AutoChangingViewTest, ThePickerStoresEachRowsCode)
{
    scope.prefs().setIsRandomWallpaper(true);
    ASSERT_TRUE(load());
    QQuickItem *picker = find("frequency");
    // Rows follow the order of the menu, not the order of the codes. For example, row 2, "Every 6
    // hours", stores code 4, and row 0 stores code 5.
    const struct { int row; qint64 code; const char *text; } rows[] = {
        {0, 5, "Every week"}, {1, 1, "Every day"}, {2, 4, "Every 6 hours"},
        {3, 3, "Every 3 hours"}, {4, 2, "Every hour"}, {5, 6, "Every 30 minutes"},
    };
    for (const auto &r : rows) {
        pick(r.row);
        EXPECT_EQ(scope.prefs().randomWallpaperFrequency(), r.code) << r.row;
        EXPECT_EQ(picker->property("displayText").toString(), QString::fromUtf8(r.text));
    }
    // A change made elsewhere moves the selection too.
    scope.prefs().setRandomWallpaperFrequency(4);
    // Writing code 4 selects row 2, which checks the mapping from code back to row as well.
    EXPECT_EQ(picker->property("currentIndex").toInt(), 2);
}

TEST_F(AutoChangingViewTest, AnUnknownStoredCodeSelectsNoRowAndStays)
{
    // Each of these codes lies outside 1 to 6, the range the rows use, and each is stored before
    // its card loads.
    for (const qint64 code : {-1LL, 0LL, 7LL, 42LL}) {
        scope.prefs().setRandomWallpaperFrequency(code);
        scope.prefs().setIsRandomWallpaper(true);
        ASSERT_TRUE(load());
        QQuickItem *picker = find("frequency");
        EXPECT_EQ(picker->property("currentIndex").toInt(), -1) << code;
        EXPECT_EQ(picker->property("displayText").toString(), QString()) << code;
        // Clicking the other two options must leave the unknown code in place: the picker shows no
        // row, but it does not overwrite the stored value.
        ui.click(find("isRandomWallpaperFromLocal"));
        ui.click(find("isShowStickyRandomWallpapers"));
        EXPECT_EQ(scope.prefs().randomWallpaperFrequency(), code);
    }
}

TEST_F(AutoChangingViewTest, TheTitleSwitchFoldsTheCardAndCallsNothing)
{
    ASSERT_TRUE(load());
    // With nothing set first, the card starts folded, because a fresh store has the title setting
    // off.
    EXPECT_FALSE(isOpen());
    const struct { bool on; } clicks[] = {{true}, {false}, {true}};
    for (const auto &c : clicks) {
        ui.click(find("isRandomWallpaper"));
        // One second is longer than the fold animation, so the height checked next is the final
        // one.
        clock.advanceBy(1000);
        EXPECT_EQ(scope.prefs().isRandomWallpaper(), c.on);
        EXPECT_EQ(isOpen(), c.on);
    }
    // Queued events are run before the check, so a call sent late would still show up in
    // outgoing().
    settleEvents();
    EXPECT_TRUE(scope.outgoing().isEmpty()) << scope.outgoing().join(u", ").toStdString();
}

TEST_F(AutoChangingViewTest, TheOptionsOnlyWriteTheirSettings)
{
    scope.prefs().setIsRandomWallpaper(true);
    ASSERT_TRUE(load());
    // Each click flips its option. The expected values show that in a fresh store the sticky
    // option starts on and the local option starts off.
    ui.click(find("isShowStickyRandomWallpapers"));
    ui.click(find("isRandomWallpaperFromLocal"));
    EXPECT_FALSE(scope.prefs().isShowStickyRandomWallpapers());
    EXPECT_TRUE(scope.prefs().isRandomWallpaperFromLocal());
    settleEvents();
    EXPECT_TRUE(scope.outgoing().isEmpty()) << scope.outgoing().join(u", ").toStdString();
}

// The title switch folds and unfolds the card with the default animation, through the heights in
// between; a change of the setting made elsewhere folds or unfolds it at once.
TEST_F(AutoChangingViewTest, TheSwitchAnimatesTheFoldAndAChangeMadeElsewhereShowsAtOnce)
{
    ASSERT_TRUE(load());
    ASSERT_EQ(find("contentArea")->height(), 0);
    expectFoldsFollow(find("contentArea"), clock, [&] { ui.click(find("isRandomWallpaper")); },
                      [&](bool on) { scope.prefs().setIsRandomWallpaper(on); },
                      {{"switched on", true, true},
                       {"set off elsewhere", false, false},
                       {"set on elsewhere", true, false},
                       {"switched off", false, true}});
    // The sequence ends with a switch click, so the setting must be off because the click wrote
    // it.
    EXPECT_FALSE(scope.prefs().isRandomWallpaper());
}

// The interval picker, 180 points wide, sits in a row padded by 2 points at the top, the bottom
// and the trailing edge, and by -8 at the leading edge: it starts 8 points left of the options.
TEST_F(AutoChangingViewTest, TheIntervalPickerIsPaddedAndStartsEightPointsLeft)
{
    scope.prefs().setIsRandomWallpaper(true);
    ASSERT_TRUE(load());
    QQuickItem *picker = find("frequency");
    QQuickItem *row = find("frequencyRow");
    ASSERT_TRUE(picker && row);
    QQuickItem *above = find("isRandomWallpaperFromLocal");
    QQuickItem *column = above->parentItem();
    // The picker's bounds are mapped into the column that holds the options, so its offsets can be
    // compared with those of the sibling above it.
    const QRectF rect = picker->mapRectToItem(column, QRectF(0, 0, picker->width(), picker->height()));
    EXPECT_EQ(picker->width(), 180);
    EXPECT_EQ(rect.left(), above->x() - 8) << "leading";
    // The gap above the picker is the column's spacing plus 2 points of top padding.
    EXPECT_EQ(rect.top() - (above->y() + above->height()), column->property("spacing").toReal() + 2) << "top";
    EXPECT_EQ(column->height() - rect.bottom(), 2) << "bottom";
    // 180 - 8 + 2 = 174: the leading padding of -8 narrows the row, and the trailing padding of 2
    // widens it.
    EXPECT_EQ(row->implicitWidth(), 180 - 8 + 2) << "trailing";
    // 2 points of top padding plus 2 points of bottom padding.
    EXPECT_EQ(row->height(), picker->height() + 4);
}
