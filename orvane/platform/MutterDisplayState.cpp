#include "MutterDisplayState.h"

#include <QHash>

#include <cmath>

namespace {

// Beyond anything a monitor has (Mutter offers scales from 1 to 4): values past these cannot be
// laid out in whole pixels and points, and tell of an answer that is not to be trusted.
constexpr int maxPixels = 1 << 16;
constexpr int maxPosition = 1 << 20;
constexpr double minScale = 1.0 / 16, maxScale = 16;

bool isPlaceable(const QSize &pixels, int x, int y, double scale)
{
    return pixels.width() <= maxPixels && pixels.height() <= maxPixels && x >= -maxPosition && x <= maxPosition
        && y >= -maxPosition && y <= maxPosition && std::isfinite(scale) && scale >= minScale && scale <= maxScale;
}

bool isTurned(uint transform) // 90 or 270 degrees, flipped or not
{
    return transform % 2 == 1;
}

} // namespace

Result<MonitorLayout> MutterDisplayState::layout() const
{
    // The current mode's size of every monitor, by connector.
    QHash<QString, QSize> modes;
    for (const Monitor &monitor : monitors) {
        for (const Mode &mode : monitor.modes) {
            if (mode.current)
                modes.insert(monitor.connector, QSize(mode.width, mode.height));
        }
    }

    MonitorLayout layout;
    // Without the property the layout mode cannot change and is "logical" (1); 2 is "physical".
    layout.units = layoutMode.value_or(1u) == 2u ? MonitorLayout::Units::Pixels : MonitorLayout::Units::Points;
    for (const LogicalMonitor &logical : logicalMonitors) {
        for (const QString &connector : logical.connectors) {
            QSize pixels = modes.value(connector);
            if (pixels.isEmpty() || logical.scale <= 0)
                continue; // a monitor that is off
            if (!isPlaceable(pixels, logical.x, logical.y, logical.scale)) {
                return Failure{QStringLiteral("Mutter's display configuration places %1 out of range (%2x%3 at %4,%5, scale %6)")
                                   .arg(connector)
                                   .arg(pixels.width())
                                   .arg(pixels.height())
                                   .arg(logical.x)
                                   .arg(logical.y)
                                   .arg(logical.scale)};
            }
            if (isTurned(logical.transform))
                pixels.transpose();
            MonitorLayout::Monitor m;
            m.name = connector;
            m.scale = logical.scale;
            m.pixelSize = pixels;
            m.rect = layout.units == MonitorLayout::Units::Pixels
                ? QRect(QPoint(logical.x, logical.y), pixels)
                : QRect(logical.x, logical.y, qRound(pixels.width() / logical.scale),
                        qRound(pixels.height() / logical.scale));
            layout.monitors << m;
        }
    }
    return layout;
}
