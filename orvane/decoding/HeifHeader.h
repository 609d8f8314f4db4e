#pragma once

#include "HeifTopLevelBoxes.h"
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
    // The bounds of the container's top-level boxes, the same on both ways of reading.
    static constexpr qint64 maximumMetaBytes = HeifTopLevelBoxes::maximumMetaBytes;
    static constexpr int maximumTopLevelBoxes = HeifTopLevelBoxes::maximumBoxes;

    QSize declared;  // as coded, before cropping and turning ("ispe"): what a decode allocates
    QSize displayed; // after them: what a decoder hands back

    static Result<HeifHeader> read(QByteArrayView file);
    // From where the device stands, left there afterwards. A sequential device cannot be read in
    // place and is refused.
    static Result<HeifHeader> read(QIODevice *device);
};
