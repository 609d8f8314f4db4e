/*
 * Checks the static helpers of MeasuringBorder. dashPhase and hueRotation map a pass's progress
 * linearly: phase runs from 100 down to -100, and hue from 150 down to -150 degrees. hueRotated
 * turns a colour's hue while keeping greys and the alpha channel.
 */
#include "MeasuringBorder.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(MeasuringBorder, OnePassRunsPhaseAndHueFromStartToEnd)
{
    // For example, progress 0.25 gives phase 100 - 200 × 0.25 = 50 and hue 150 - 300 × 0.25 = 75.
    const struct { qreal progress, phase, hue; } cases[] = {
        {0, 100, 150}, {0.5, 0, 0}, {1, -100, -150}, {0.25, 50, 75},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(MeasuringBorder::dashPhase(c.progress), c.phase) << c.progress;
        EXPECT_DOUBLE_EQ(MeasuringBorder::hueRotation(c.progress), c.hue) << c.progress;
    }
}

TEST(MeasuringBorder, HueRotationKeepsGreysAndTurnsColours)
{
    // Allows two units per channel for rounding in the rotation.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
    };
    for (qreal degrees : {-150.0, 90.0, 150.0}) {
        for (const QColor grey : {QColor(128, 128, 128), QColor(Qt::white), QColor(Qt::black)})
            EXPECT_TRUE(near(MeasuringBorder::hueRotated(grey, degrees), grey)) << degrees;
    }
    const QColor blue(0x0a, 0x84, 0xff);
    EXPECT_TRUE(near(MeasuringBorder::hueRotated(blue, 0), blue));
    EXPECT_TRUE(near(MeasuringBorder::hueRotated(blue, 360), blue));
    const QColor turned = MeasuringBorder::hueRotated(blue, 150);
    EXPECT_GT(turned.red(), turned.blue()); // blue turns towards the reds
    EXPECT_NE(MeasuringBorder::hueRotated(blue, -150), turned);
    EXPECT_EQ(MeasuringBorder::hueRotated(QColor(10, 20, 30, 40), 90).alpha(), 40);
}
