#pragma once

#include "MonitorLayout.h"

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
// is the screen as Qt reports it in the window system's own top-left coordinates (under scaling
// a position in device pixels with a size in points), which some desktop backends match against
// their own layout. `pixelGeometry` is the screen on the desktop's pixel plane, where one picture
// spanning every screen is laid out (see MonitorLayout::canvasRect).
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
    QRect pixelGeometry;

    bool operator==(const ScreenInfo &) const = default;

    // `pixelGeometry`, or for a snapshot made without one, Qt's position (device pixels) with the
    // pixel size.
    QRect pixelRect() const;

    // Snapshots of the given screens, the main (primary) screen first, the others in Qt's order.
    // Pixel sizes, scales and positions come from the display server's layout where it lists the
    // screen (by connector name, else by position), else from Qt.
    static QList<ScreenInfo> fromScreens(const QList<QScreen *> &screens, QScreen *primary,
                                         const DrmConnectors &connectors, const MonitorLayout &layout = {});

    // The snapshots placed by the layout: each listed screen takes its pixel size, scale and
    // pixel rectangle from it, and every frame is worked out again from those, keeping each
    // screen's insets (menu bars, docks). The main screen stays first.
    static QList<ScreenInfo> laidOut(const QList<ScreenInfo> &screens, const MonitorLayout &layout);

    // A top-left rectangle of the desktop in bottom-left coordinates relative to the main
    // screen's geometry.
    static QRectF flipped(const QRect &rect, const QRect &mainGeometry);
    static QRectF flipped(const QRectF &rect, const QRectF &mainRect);

    // Whether the connector name is a laptop panel's ("eDP", "LVDS", "DSI").
    static bool isBuiltInConnector(const QString &name);
};

Q_DECLARE_METATYPE(ScreenInfo)
