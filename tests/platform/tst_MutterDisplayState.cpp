#include "MutterDisplayState.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

MutterDisplayState oneMonitor(QSize mode, QPoint at, double scale, uint layoutMode = 1)
{
    MutterDisplayState state;
    state.layoutMode = layoutMode;
    state.monitors << MutterDisplayState::Monitor{QStringLiteral("eDP-1"), {{mode.width(), mode.height(), true}}};
    state.logicalMonitors << MutterDisplayState::LogicalMonitor{at.x(), at.y(), scale, 0, {QStringLiteral("eDP-1")}};
    return state;
}

} // namespace

// A monitor whose size, position or scale no monitor has cannot be laid out in whole pixels: the
// answer is refused with the reason, and the program goes by the display server's own layout.
TEST(MutterDisplayState, MonitorsBeyondAnyRealOneAreRefused)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *label;
        QSize mode;
        QPoint at;
        double scale;
        bool accepted;
    } cases[] = {
        {"a 4K monitor at 1.25", {3840, 2160}, {-3072, 0}, 1.25, true},
        {"an 8K monitor at 4", {7680, 4320}, {0, 7000}, 4, true},
        {"scale not a number", {1920, 1080}, {0, 0}, std::nan(""), false},
        {"scale infinite", {1920, 1080}, {0, 0}, inf, false},
        {"scale next to nothing", {1920, 1080}, {0, 0}, 1e-300, false},
        {"scale huge", {1920, 1080}, {0, 0}, 1e300, false},
        {"mode wider than any", {std::numeric_limits<int>::max(), 1080}, {0, 0}, 1, false},
        {"far to the right", {1920, 1080}, {std::numeric_limits<int>::max() - 100, 0}, 1, false},
        {"far above", {1920, 1080}, {0, std::numeric_limits<int>::min()}, 1, false},
    };
    for (const auto &c : cases) {
        for (const uint layoutMode : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.label) + (layoutMode == 1 ? " (logical)" : " (physical)"));
            const auto layout = oneMonitor(c.mode, c.at, c.scale, layoutMode).layout();
            ASSERT_EQ(layout.ok(), c.accepted) << layout.error().toStdString();
            if (c.accepted) {
                ASSERT_EQ(layout->monitors.size(), 1);
                EXPECT_EQ(layout->monitors[0].pixelSize, c.mode);
                EXPECT_EQ(layout->monitors[0].rect.topLeft(), c.at);
            } else {
                EXPECT_TRUE(layout.error().contains(u"eDP-1")) << layout.error().toStdString();
            }
        }
    }
    // A monitor without a current mode, or with no scale, is off: left out, not refused.
    const auto off = oneMonitor({0, 0}, {0, 0}, std::nan("")).layout();
    ASSERT_TRUE(off.ok());
    EXPECT_TRUE(off->isEmpty());
    EXPECT_TRUE(oneMonitor({1920, 1080}, {0, 0}, 0).layout()->isEmpty());
}
