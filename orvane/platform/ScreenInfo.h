#pragma once

#include <QList>
#include <QMetaType>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QScreen;
class DrmConnectors;

// A snapshot of one screen, safe to hand to worker threads (QScreen is not).
//
// `frame` and `visibleFrame` are in points with the origin at the bottom-left corner of the main
// screen and y growing upwards, the way the engine reasons about menu bars and docks. `geometry`
// is the same screen in the window system's own top-left coordinates, which desktop backends need
// to find the screen in their own layout.
struct ScreenInfo
{
    QString id;           // connector name ("eDP-1", "HDMI-1"; "XWAYLAND0" under XWayland)
    QRectF frame;
    QRectF visibleFrame;
    qreal backingScale = 1.0;
    QSize pixelSize;      // frame size times backing scale
    bool isBuiltIn = false;
    bool isMain = false;
    QRect geometry;

    bool operator==(const ScreenInfo &) const = default;

    // Snapshots of the given screens, the main (primary) screen first, the others in Qt's order.
    static QList<ScreenInfo> fromScreens(const QList<QScreen *> &screens, QScreen *primary,
                                         const DrmConnectors &connectors);

    // A top-left rectangle of the desktop in bottom-left coordinates relative to the main
    // screen's geometry.
    static QRectF flipped(const QRect &rect, const QRect &mainGeometry);

    // Whether the connector name is a laptop panel's ("eDP", "LVDS", "DSI").
    static bool isBuiltInConnector(const QString &name);
};

Q_DECLARE_METATYPE(ScreenInfo)
