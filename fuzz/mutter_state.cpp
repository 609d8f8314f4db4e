// Mutter's account of its monitors (the GetCurrentState reply, as read off the bus), made from
// the input by a generator, laid out and used the way the desktops use it: the screens placed on
// it, one picture spanning them.
#include "FuzzInput.h"

#include "MutterDisplayState.h"
#include "ScreenInfo.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>

namespace {

// Mostly names that other entries share, so that modes and logical monitors meet.
QString connector(FuzzedDataProvider &in)
{
    static const std::array<QString, 4> names{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1"),
                                              QStringLiteral("DP-2"), QString()};
    const size_t pick = in.ConsumeIntegralInRange<size_t>(0, names.size());
    return pick < names.size() ? names.at(pick) : QString::fromStdString(in.ConsumeRandomLengthString(12));
}

int coordinate(FuzzedDataProvider &in)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-8192, 8192) : in.ConsumeIntegral<int>();
}

double scale(FuzzedDataProvider &in)
{
    static constexpr std::array<double, 6> usual{1.0, 1.25, 1.5, 2.0, 3.0, 0.0};
    return in.ConsumeBool() ? in.PickValueInArray(usual) : in.ConsumeFloatingPoint<double>();
}

MutterDisplayState state(FuzzedDataProvider &in)
{
    MutterDisplayState out;
    if (in.ConsumeBool())
        out.layoutMode = in.ConsumeIntegralInRange<uint>(0, 3);
    for (int i = in.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        MutterDisplayState::Monitor monitor{connector(in), {}};
        for (int j = in.ConsumeIntegralInRange(0, 3); j > 0; --j)
            monitor.modes << MutterDisplayState::Mode{coordinate(in), coordinate(in), in.ConsumeBool()};
        out.monitors << monitor;
    }
    for (int i = in.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        MutterDisplayState::LogicalMonitor logical;
        logical.x = coordinate(in);
        logical.y = coordinate(in);
        logical.scale = scale(in);
        logical.transform = in.ConsumeIntegralInRange<uint>(0, 8);
        for (int j = in.ConsumeIntegralInRange(0, 2); j > 0; --j)
            logical.connectors << connector(in);
        out.logicalMonitors << logical;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto layout = state(in).layout();
    if (!layout)
        return 0;
    for (const MonitorLayout::Monitor &m : layout->monitors) {
        (void)layout->canvasRect(m);
        (void)layout->pointRect(m, m.scale, layout->monitors.first().scale);
    }
    // Screens as Qt reports them: one by its connector, one by XWayland's name at a position.
    ScreenInfo panel;
    panel.id = QStringLiteral("eDP-1");
    panel.frame = panel.visibleFrame = QRectF(0, 0, 1280, 800);
    panel.pixelSize = QSize(2560, 1600);
    panel.backingScale = 2;
    ScreenInfo xwayland;
    xwayland.id = QStringLiteral("XWAYLAND0");
    xwayland.pixelGeometry = QRect(1280, 0, 1920, 1080);
    xwayland.pixelSize = QSize(1920, 1080);
    (void)ScreenInfo::laidOut({panel, xwayland}, *layout);
    return 0;
}
