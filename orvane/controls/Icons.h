#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// The one table from the symbol and image names that views use ("gearshape", "chevron.down",
// "4K", "statusBarIcon", ...) to our own monochrome drawings in resources/icons, so that the look
// does not depend on the installed icon theme. A drawing's black is ink, its white is paper: the
// ink is filled with the colour a view asks for, the paper stays transparent. A name the table
// does not hold draws nothing. Main thread only.
class Icons
{
public:
    // The weight of a symbol's lines: bold draws the strokes of a drawing 1.4 times as thick;
    // filled shapes stay as they are.
    enum class Weight { Regular, Bold };

    static QStringList names();
    static bool contains(const QString &name);
    // The drawing's resource path (":/icons/..."), null for an unknown name.
    static QString path(const QString &name);
    // The size the drawing has when nothing constrains it (logical pixels); empty when unknown.
    static QSizeF naturalSize(const QString &name);

    // The drawing scaled to fit `pixels` (aspect kept, centred), its ink in `color`, on a
    // transparent image of exactly that size; fully transparent for an unknown name.
    static QImage render(const QString &name, const QSize &pixels, const QColor &color,
                         Weight weight = Weight::Regular);
    // The drawing as an icon for widgets, menus and the tray, its ink in `color`, rendered at the
    // sizes they ask for (16 to 64 pixels).
    static QIcon icon(const QString &name, const QColor &color);
    // Draws the icon scaled to fit `bounds` (aspect kept, centred) at the painter's device
    // pixel ratio; draws nothing for an unknown name.
    static void paint(QPainter *painter, const QRectF &bounds, const QString &name, const QColor &color,
                      Weight weight = Weight::Regular);
};
