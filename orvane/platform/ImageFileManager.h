#pragma once

#include "HeifCodec.h"
#include "Result.h"

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// The engine's operations on image files: HEIF writing, thumbnails and pixel sizes. No state; safe
// on any thread. Pictures are recognised by content, never by name.
class ImageFileManager
{
public:
    static constexpr int heifQuality = 76;

    // Writes the image as a HEIF file at `path`, replacing a file that is there. The file is
    // written next to its destination and renamed into place, so a reader never sees half a file;
    // a missing folder fails without writing anything. `threads` as in HeifCodec::encode.
    static Result<void> writeHEIF(const QImage &image, const QString &path, int quality = heifQuality,
                                  int threads = HeifCodec::allThreads);

    // Writes a HEIF thumbnail of the picture file `from` to `to`: the picture fitted into
    // size × scale pixels with its aspect ratio kept (never enlarged). Runs on the calling thread
    // and uses no other (thumbnails are small, and made side by side during an import); on
    // failure the destination is not created.
    static Result<void> makeThumbnail(const QString &from, const QString &to, const QSizeF &size, qreal scale);

    // The pixel width and height read from the file's header; none for a missing file, a folder or
    // anything that is not a picture.
    static std::optional<QSizeF> pixelSize(const QString &path);

    // Decodes a picture file (HEIF, AVIF, JPEG, PNG, WebP...), fitted into `fitIn` when given and
    // turned upright by its orientation tag. Formats that can (JPEG) decode straight at the fitted
    // size. A picture declaring a size above PictureSizeLimit is refused without decoding.
    static QImage readImage(const QString &path, const QSize &fitIn = QSize(), QString *error = nullptr);
    // The same from an open device (a downloaded answer held in memory).
    static QImage readImage(QIODevice *device, const QSize &fitIn = QSize(), QString *error = nullptr);

    // Decodes a picture file at about the smallest size that still covers `cover` (a screen's
    // pixels): decoders that can (JPEG) never produce the whole picture for a smaller screen. The
    // box covers the target in both orientations, since an orientation tag may turn the stored
    // picture; the picture is never enlarged. An invalid `cover` decodes the whole picture.
    static QImage readImageCovering(const QString &path, const QSize &cover, QString *error = nullptr);

    // The size that covers `target` with the aspect ratio of `size`, never smaller than the target.
    static QSize coveringSize(const QSize &size, const QSize &target);
};
