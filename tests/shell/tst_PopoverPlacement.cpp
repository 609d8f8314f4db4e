#include "PopoverPlacement.h"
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
