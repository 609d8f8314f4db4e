/*
 * Picks a light or dark icon ink from the luminance of the panel colour. That colour is either the
 * mean of a screenshot's pixels the icon leaves uncovered, or the palette's active window colour.
 */
#include "TrayIconInk.h"

QColor TrayIconInk::forBackground(const QColor &panel)
{
    // Relative luminance (sRGB weights, straight values are close enough for a two-way choice).
    const double luminance = 0.2126 * panel.redF() + 0.7152 * panel.greenF() + 0.0722 * panel.blueF();
    // E.g. a mid grey of 128 gives about 0.502 and takes the dark ink; 127 gives 0.498 and takes
    // the light one.
    return luminance > 0.5 ? dark() : light();
}

QColor TrayIconInk::forPalette(const QPalette &palette)
{
    return forBackground(palette.color(QPalette::Active, QPalette::Window));
}

std::optional<QColor> TrayIconInk::panelColor(const QImage &shot, const QImage &icon, int margin)
{
    if (shot.isNull())
        return std::nullopt;
    const QImage pixels = shot.convertToFormat(QImage::Format_RGB32);
    const QImage ink = icon.convertToFormat(QImage::Format_ARGB32);
    qint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            // Shot coordinates shift by `margin` into icon coordinates; margin pixels fall outside
            // the icon (valid() is false) and so always count.
            const QPoint inIcon(x - margin, y - margin);
            if (ink.valid(inIcon) && qAlpha(ink.pixel(inIcon)) != 0)
                continue;
            const QRgb p = pixels.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
            ++count;
        }
    }
    // A handful of pixels could be the icon's own antialiased edge.
    if (count < 8)
        return std::nullopt;
    // Integer mean of each channel over the counted pixels.
    return QColor(int(red / count), int(green / count), int(blue / count));
}
