#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

// The largest picture the program decodes, for every decoder (Qt's readers, libheif, the image
// plugin of the views, the desktop layer). A small file can declare a picture of billions of
// pixels; decoding it would take gigabytes and seconds, so a declared size above the limit is
// refused before anything is allocated. The limit lets every real photo through: 134 megapixels
// (16384 × 8192, a 12288 × 8192 photo or a wide panorama of that area), each side at most 32768.
class PictureSizeLimit
{
public:
    static constexpr int maximumSide = 32768;
    static constexpr qint64 maximumPixels = 16384LL * 8192;
    // Qt's reader allocation limit that lets through what the limit allows (4 bytes a pixel).
    static constexpr int allocationLimitMiB = int(maximumPixels * 4 / (1024 * 1024));

    // Whether a picture of this declared size may be decoded; `error` says why not. Also honours
    // Qt's reader allocation limit when it has been set lower (4 bytes a pixel).
    static bool allows(const QSize &declared, QString *error = nullptr);

    // Sets Qt's reader allocation limit to match (Qt's default would refuse the largest photos
    // the limit allows). Done once, before the first decode; any thread.
    static void install();
};
