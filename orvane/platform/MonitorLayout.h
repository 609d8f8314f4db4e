#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

// The monitors as the display server lays them out, which is what a desktop drawing one picture
// across them goes by. Qt's screen geometry is no substitute under scaling: it keeps each
// screen's position in device pixels but gives its size in device-independent pixels.
struct MonitorLayout
{
    // The units of the monitors' rectangles: the X server and Mutter's "physical" layout place
    // monitors in device pixels; Mutter's "logical" layout places them in points (device pixels
    // divided by each monitor's scale).
    enum class Units { Pixels, Points };

    struct Monitor
    {
        QString name;     // connector name ("eDP-1")
        QRect rect;       // in the layout's units, top-left origin
        qreal scale = 0;  // device pixels per point; 0 when the server does not say
        QSize pixelSize;  // the monitor's own pixels (its current mode, turned as it is shown)
    };

    Units units = Units::Pixels;
    QList<Monitor> monitors;

    bool isEmpty() const { return monitors.isEmpty(); }
    const Monitor *find(const QString &name) const;
    // The monitor a screen of Qt's shows: by its connector name, or for XWayland's screens, which
    // carry none, by their X position (the compositor's own, in its layout units or, where
    // XWayland is scaled natively, in those times the largest scale). None when no monitor fits.
    const Monitor *forScreen(const QString &screenName, const QPoint &position) const;

    // The factor from layout units to the pixels of one picture spanning every monitor: 1 for a
    // pixel layout; for a point layout the largest scale, so that the densest monitor gets every
    // one of its pixels.
    qreal canvasScale() const;
    // The monitor's rectangle in such a spanning picture.
    QRect canvasRect(const Monitor &monitor) const;
    // The monitor's rectangle in points, top-left origin: its size is its pixels over its scale;
    // its position is the layout's own for a point layout, else its pixel position over
    // `mainScale`, which keeps the main screen's neighbours beside it.
    QRectF pointRect(const Monitor &monitor, qreal scale, qreal mainScale) const;
};
