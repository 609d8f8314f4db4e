#pragma once

#include "MonitorLayout.h"
#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What Mutter's GetCurrentState tells about the monitors, as read off the bus: each monitor's
// modes, each logical monitor's place, scale and turn, and the layout mode. Turned into the
// layout the rest of the program goes by with layout().
struct MutterDisplayState
{
    struct Mode
    {
        int width = 0;
        int height = 0;
        bool current = false;
    };
    struct Monitor
    {
        QString connector;
        QList<Mode> modes;
    };
    struct LogicalMonitor
    {
        int x = 0;
        int y = 0;
        double scale = 1;
        uint transform = 0; // 0-3 turn by 90 degrees each, 4-7 the same flipped
        QStringList connectors;
    };

    QList<Monitor> monitors;
    QList<LogicalMonitor> logicalMonitors;
    std::optional<uint> layoutMode; // 1 "logical", 2 "physical"; absent: logical

    // The monitors that are on, placed in the layout's units. Fails when one has a size, position
    // or scale beyond any monitor's.
    Result<MonitorLayout> layout() const;
};
