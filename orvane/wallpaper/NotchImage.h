#pragma once

#include "Result.h"
#include "ScreenInfo.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Notch-free variants: the picture scaled to cover a screen's pixels exactly, centre-cropped, with
// an opaque black band over its top edge as high as the screen's top panel, so that the panel
// (and a notch in it) sits on black. Pure functions, safe on any thread.
class NotchImage
{
public:
    // Band height in points for a screen whose visible frame reaches its top edge.
    static constexpr qreal fallbackBandPoints = 25;

    // The screen's size in pixels: its frame size times its backing scale.
    static QSize pixelSize(const ScreenInfo &screen);

    // The band's height in pixels: the frame's top minus the visible frame's top, times the scale
    // (25 points when that is not positive), rounded up so that no row of the panel stays uncovered.
    static int bandHeight(const ScreenInfo &screen);

    // The image scaled by the larger of the two ratios and centre-cropped to exactly `target`
    // (the crop's odd pixel goes to the top). The scaled size never falls short of the target, so
    // no row or column is left uncovered. An image of the target size comes back unchanged.
    static QImage resizedToFill(const QImage &image, const QSize &target);

    // The filled picture with the band drawn over its top `band` rows.
    static QImage compose(const QImage &picture, const QSize &target, int band);

    // Reads the picture file `source`, composes the variant for `screen` and writes it as HEIF
    // (quality 76) to `destination`, replacing what is there. Fails, with the reason, when the
    // picture cannot be read or the file cannot be written (a missing folder included).
    static Result<void> write(const QString &source, const ScreenInfo &screen, const QString &destination);

    // Reads the picture file `source` once for variants of several screens: decoded straight to
    // about the size that covers the largest of them (a 5K picture need not be decoded whole).
    // Null, with the reason, when it cannot be read.
    static QImage readFor(const QString &source, const QList<ScreenInfo> &screens, QString *error = nullptr);
    // The box readFor() decodes a picture stored at `stored` into for `screens`.
    static QSize decodeBox(const QSize &stored, const QList<ScreenInfo> &screens);
    // Composes the variant for `screen` from a decoded picture and writes it as write() does.
    static Result<void> writeFrom(const QImage &picture, const ScreenInfo &screen, const QString &destination);
};
