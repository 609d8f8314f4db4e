#pragma once

#include "AnimationClock.h"
#include "QtPrinters.h"
#include "Theme.h"

#include <QEasingCurve>
#include <QQuickItem>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// Checks how a settings card folding under its title setting follows each change of that setting:
// one made by its title switch folds or unfolds the card with the default animation, through the
// heights in between; one made elsewhere shows at once, with no height in between.
struct CardFoldChange
{
    const char *change;
    bool on;       // the setting after it
    bool bySwitch; // made by a click on the switch, else by a write of the setting
};

inline void expectFoldsFollow(QQuickItem *area, AnimationClock &clock, const std::function<void()> &clickSwitch,
                              const std::function<void(bool)> &setElsewhere,
                              std::initializer_list<CardFoldChange> changes)
{
    const qreal open = area->childItems().value(0)->implicitHeight();
    ASSERT_GT(open, 20);
    QList<qreal> heights;
    const QMetaObject::Connection trace =
        QObject::connect(area, &QQuickItem::heightChanged, area, [&] { heights << area->height(); });
    for (const CardFoldChange &c : changes) {
        heights.clear();
        const qreal from = area->height(), to = c.on ? open : 0;
        if (c.bySwitch) {
            clickSwitch();
            clock.advanceBy(100);
            const qreal progress = QEasingCurve(QEasingCurve::Type(Theme::animationEasing()))
                                       .valueForProgress(100.0 / Theme::animationDuration());
            EXPECT_NEAR(area->height(), from + (to - from) * progress, 1) << c.change << ": the default curve";
        } else {
            setElsewhere(c.on);
            EXPECT_EQ(area->height(), to) << c.change << ": at once";
        }
        for (int step = 0; step < 8; ++step)
            clock.advanceBy(50);
        EXPECT_EQ(area->height(), to) << c.change;
        const bool between = std::any_of(heights.cbegin(), heights.cend(), [&](qreal h) { return h > 0 && h < open; });
        EXPECT_EQ(between, c.bySwitch) << c.change << ": heights " << qtDebugText(heights);
    }
    QObject::disconnect(trace);
}
