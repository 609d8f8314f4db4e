#pragma once

#include "Result.h"

#include <QByteArrayView>
#include <QSize>

class QIODevice;

// The primary picture's sizes as a HEIF or AVIF container's "meta" box states them, read by our
// own bounded reader: nothing a file says is parsed by libheif in the program (libheif reads files
// only in the decoder processes). From a device only the top-level box headers and the "meta" box
// are read, never the coded data, however large the file is or says it is.
struct HeifHeader
{
    // The largest "meta" box read. Real ones take a few kilobytes (the items of a tiled photo,
    // their properties and parameter sets); this leaves room for large colour profiles.
    static constexpr qint64 maximumMetaBytes = 16LL * 1024 * 1024;
    // Top-level boxes looked at before a file without its "meta" box among them is given up on.
    static constexpr int maximumTopLevelBoxes = 1024;

    QSize declared;  // as coded, before cropping and turning ("ispe"): what a decode allocates
    QSize displayed; // after them: what a decoder hands back

    static Result<HeifHeader> read(QByteArrayView file);
    // From where the device stands, left there afterwards. A sequential device cannot be read in
    // place and is refused.
    static Result<HeifHeader> read(QIODevice *device);
};
