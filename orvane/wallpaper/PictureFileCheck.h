#pragma once

#include "Result.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// What the picture folder's import reads of a file before it joins the library: its pixel size,
// read once from its header. A file that tells none (not a picture, empty, damaged) or declares
// more pixels than any picture decoded here is refused; so is one narrower than a card that does
// not decode (it gets no thumbnail, so nothing else would find out before it is listed). Reading
// a header may take long (a network file system, a file built to be slow to check), so the import
// calls it on a worker. A picture of the library written anew has only its size read again
// (pixelSize). Replaceable in tests through Shared<PictureFileCheck>.
class PictureFileCheck
{
public:
    virtual ~PictureFileCheck() = default;
    static PictureFileCheck *shared(); // made on the GUI thread; check() is then safe on any

    // The picture's size, or why the file does not join the library.
    virtual Result<QSize> check(const QString &path) const;
    // The pixel size the file's header declares; none when it tells none.
    virtual std::optional<QSizeF> pixelSize(const QString &path) const;
};
