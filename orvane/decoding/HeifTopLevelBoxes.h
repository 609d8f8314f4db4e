#pragma once

#include "Result.h"

#include <QtGlobal>

// The bounds every reader of a HEIF or AVIF container keeps to among the file's top-level boxes,
// whether it has the whole file in memory (HeifItems) or reads a device's box headers in place
// (HeifHeader): so few boxes, and one "meta" box of at most so many bytes. Past them a file is
// refused before its "meta" box is read, so that what a reader keeps and does for a file's items
// never grows with what a file says.
class HeifTopLevelBoxes
{
public:
    // The largest "meta" box read. Real ones take a few kilobytes (the items of a tiled photo,
    // their properties and parameter sets); this leaves room for large colour profiles.
    static constexpr qint64 maximumMetaBytes = 16LL * 1024 * 1024;
    // Top-level boxes looked at before a file is given up on (a real one has three or four).
    static constexpr int maximumBoxes = 1024;

    // The next top-level box, of `type` and `size` bytes in all (its header included): true when
    // it is the "meta" box, to be read; a failure past the bounds or at a second "meta" box.
    Result<bool> next(quint32 type, quint64 size);
    // After the last box: a failure when none was "meta".
    Result<void> finish() const;

private:
    int m_boxes = 0;
    bool m_meta = false;
};
