#include "PopoverPlacement.h"
#include "TrayClickPlace.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(PopoverPlacement, UnderTheIconKeptOnTheScreen)
{
    const QSize popover(280, 630);
    const QRect screen(0, 24, 1280, 776); // a 1280x800 screen under a 24-pixel top panel
    const struct {
        const char *what;
        QRect anchor, area;
        QPoint expected;
    } cases[] = {
        {"icon in the middle of a top panel", {600, 1, 22, 22}, screen, {470, 27}},
        {"icon at the right end: pushed left", {1250, 1, 22, 22}, screen, {1000, 27}},
        {"icon at the left end: pushed right", {0, 1, 22, 22}, screen, {0, 27}},
        {"icon on a bottom panel: above it", {600, 777, 22, 22}, {0, 0, 1280, 776}, {470, 143}},
        {"cursor low on the screen: pushed up", {700, 300, 1, 1}, screen, {560, 170}},
        {"screen smaller than the popover", {620, 1, 20, 20}, {0, 24, 640, 456}, {360, 25}},
        {"second screen to the right", {1900, 1, 22, 22}, {1280, 24, 640, 1000}, {1640, 27}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PopoverPlacement::near(c.anchor, popover, c.area), c.expected) << c.what;
}

TEST(PopoverPlacement, TopRightCorner)
{
    EXPECT_EQ(PopoverPlacement::topRight({280, 630}, {0, 24, 1280, 776}), QPoint(1000, 24));
    EXPECT_EQ(PopoverPlacement::topRight({280, 630}, {1280, 0, 640, 480}), QPoint(1640, 0));
    EXPECT_EQ(PopoverPlacement::topRight({280, 630}, {0, 0, 200, 100}), QPoint(0, 0));
}

// With no word from the tray where its icon is, the popover goes to the end of the panel: under a
// top panel, over a bottom one, at the top-right corner when no panel takes room.
TEST(PopoverPlacement, AtThePanelsEndWhenTheTrayDoesNotSay)
{
    const QSize popover(280, 630);
    const QRect screen(0, 0, 1280, 800);
    const struct {
        const char *what;
        QRect available;
        QPoint expected;
    } cases[] = {
        {"top panel (GNOME's top bar)", {0, 30, 1280, 770}, {1000, 34}},
        {"bottom panel (Plasma, Cinnamon)", {0, 0, 1280, 756}, {1000, 122}},
        {"panel on the left", {48, 0, 1232, 800}, {48, 165}},
        {"panel on the right", {0, 0, 1232, 800}, {952, 165}},
        {"no panel", {0, 0, 1280, 800}, {1000, 5}},
    };
    for (const auto &c : cases) {
        const QRect anchor = PopoverPlacement::panelEnd(screen, c.available);
        EXPECT_EQ(PopoverPlacement::near(anchor, popover, c.available), c.expected) << c.what;
    }
}

// An icon's place counts as the tray's when it lies on a panel: in the room a panel keeps for
// itself, or, held in a panel's window, along an edge of its screen for panels that keep none. A
// tray lays new icons out in steps, some of them elsewhere (Cinnamon's shows a new icon in the
// screen's corner, in a window of its own, before it moves it into its bottom panel).
TEST(PopoverPlacement, AnIconLiesOnAPanelInAStrutOrAlongAnEdge)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect bottomPanel(0, 0, 1920, 1040); // Cinnamon's bottom panel keeps 40 pixels
    const QRect tallBottomPanel(0, 0, 1920, 1000);
    const QRect second(1920, 0, 1280, 1024);
    const struct {
        const char *what;
        QRect icon, screen, available;
        bool inDock, expected;
    } cases[] = {
        {"in a bottom panel's room", {1808, 1048, 24, 24}, screen, bottomPanel, false, true},
        {"in a tall panel's room, far from the edge", {1808, 1010, 24, 24}, screen, tallBottomPanel, false, true},
        {"in the corner before the tray moves it into its panel", {0, 0, 22, 22}, screen, bottomPanel, false, false},
        {"in a top panel that keeps no room (trayer)", {1890, 1, 22, 22}, screen, screen, true, true},
        {"in a bottom panel that keeps no room", {1820, 1053, 22, 22}, screen, screen, true, true},
        {"in a side panel on the left", {10, 500, 22, 22}, screen, {48, 0, 1872, 1080}, true, true},
        {"in a panel along the right edge of a second screen", {3170, 600, 22, 22}, second, second, true, true},
        {"along an edge, but in no panel", {1890, 1, 22, 22}, screen, screen, false, false},
        {"in a panel in the middle of the screen", {900, 500, 22, 22}, screen, bottomPanel, true, false},
        {"in a panel just beyond the edge band", {900, 1080 - PopoverPlacement::panelBand - 23, 22, 22}, screen, screen, true, false},
        {"half off the screen", {1910, 1050, 22, 22}, screen, bottomPanel, true, false},
        {"no size", {1808, 1048, 0, 0}, screen, bottomPanel, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PopoverPlacement::isOnPanel(c.icon, c.screen, c.available, c.inDock), c.expected) << c.what;
}

// A host's click place, in its own coordinates, lands on the same spot of the same screen in
// Qt's: the same numbers where the host counts as Qt does, in proportion where XWayland or Qt
// scale differently, and nowhere for (0, 0) or a point off every screen.
TEST(TrayClickPlace, TheHostsPlaceOnOurScreens)
{
    using TrayClickPlace::Screen;
    const QList<Screen> same{{{0, 0, 1280, 800}, {0, 0, 1280, 800}}, {{1280, 0, 640, 480}, {1280, 0, 640, 480}}};
    // Mutter's physical layout (pixels) beside Qt scaled by 2 (position in pixels, size in points).
    const QList<Screen> scaled{{{0, 0, 2560, 1600}, {0, 0, 1280, 800}}, {{2560, 0, 1280, 960}, {2560, 0, 640, 480}}};
    const struct {
        const char *what;
        QList<Screen> screens;
        QPoint host;
        std::optional<QPoint> expected;
    } cases[] = {
        {"top bar's right end", same, {1260, 12}, QPoint(1260, 12)},
        {"second screen", same, {1900, 470}, QPoint(1900, 470)},
        {"scaled, first screen", scaled, {2520, 24}, QPoint(1260, 12)},
        {"scaled, second screen", scaled, {3800, 940}, QPoint(2560 + 620, 470)},
        {"no place", same, {0, 0}, std::nullopt},
        {"off every screen", same, {1900, 700}, std::nullopt},
        {"negative", same, {-5, 10}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrayClickPlace::toGlobal(c.host, c.screens), c.expected) << c.what;
}
