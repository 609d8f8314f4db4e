#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <optional>

// Which ink the monochrome tray icon takes so that it shows on the panel behind it: light on a
// dark panel, dark on a light one. The panel's colour is read from the pixels around and under
// the icon where the icon itself leaves the panel showing, or, where no picture of the panel can
// be had (a StatusNotifierItem host tells no geometry), guessed from the desktop's palette.
class TrayIconInk
{
public:
    static QColor light() { return QColor(0xf2, 0xf2, 0xf2); }
    static QColor dark() { return QColor(0x1e, 0x1e, 0x1e); }

    // The ink that shows on `panel`.
    static QColor forBackground(const QColor &panel);
    // The ink for a panel drawn in the palette's window colour.
    static QColor forPalette(const QPalette &palette);

    // The panel's colour in `shot`, a picture of the icon's place with `margin` pixels of panel on
    // every side: the mean of the pixels that `icon` (the icon as drawn there, the size of the
    // place without the margin) leaves clear. None when too few pixels are clear to tell.
    static std::optional<QColor> panelColor(const QImage &shot, const QImage &icon, int margin);
};
