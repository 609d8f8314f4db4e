#pragma once

#include "PictureSizeLimit.h"
#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QIODevice;

// HEIF (and AVIF): recognising the format by content, reading the picture size from the container
// without decoding (our own bounded reader, HeifHeader), decoding (in decoder processes) and
// encoding (libheif, which parses no file in the program). Safe on any thread.
namespace HeifCodec {

// Whether the bytes start with an "ftyp" box naming a HEIF or AVIF brand (the first 64 bytes or
// so of the file are enough). Names do not count: a download keeps ".heic" whatever it holds.
bool isHeif(QByteArrayView head);

// Whether AVIF pictures can be decoded here (libheif loads and has an AV1 decoder).
bool canDecodeAvif();

// The largest HEIF file read: the largest picture the limit allows at 16 bits a pixel (256 MiB),
// twice what even lossless 4:2:0 coding of it takes and many times a real photo's few megabytes.
// A larger file is refused by its size, before anything of it is read.
constexpr qint64 maximumFileBytes = PictureSizeLimit::maximumPixels * 2;

// The bytes of a HEIF file to decode, from where the device stands; refused when it holds more
// than maximumFileBytes (known from its size before reading, or after reading one byte more from
// a sequential device).
Result<QByteArray> readWhole(QIODevice *device);

// The displayed size of the primary image (cropped and turned), read from the container's header
// (HeifHeader; from a file or device, in place); a size above the picture limit is given as it is
// (the callers refuse it as too large, saying so). A size within the limit is given only for a
// picture whose parts keep to what it declares (HeifDecodeCheck, which reads the coded data as a
// decode would). A file larger than maximumFileBytes has no size and is not read at all.
std::optional<QSize> sizeOfFile(const QString &path);
std::optional<QSize> sizeOfDevice(QIODevice *device);
std::optional<QSize> sizeOfData(const QByteArray &data);

// Decodes the primary image, fitted into `fitIn` when given (aspect kept, never enlarged), in a
// decoder process of its own whose memory, time and system calls are bounded (HeifDecoderHost).
// A picture whose declared size the picture limit refuses, or whose structure promises more than
// it declares, is refused here at once, without a process (see PictureSizeLimit, HeifDecodeCheck).
QImage decode(const QByteArray &data, const QSize &fitIn = QSize(), QString *error = nullptr);

// How many threads one encode may use. Left alone, x265 starts a worker pool as wide as the
// machine for every encode: that pays for one large picture encoded alone, but for a small picture
// the pool costs more than it saves, and encodes made side by side would each ask for every core.
constexpr int allThreads = 0;

// Encodes as HEVC in a HEIF container at `quality` (0-100). An image without a colour space is
// taken as sRGB; one in another colour space is converted to sRGB first. `threads` (1 or more)
// bounds the encoder's threads; allThreads leaves the choice to the encoder.
QByteArray encode(const QImage &image, int quality, QString *error = nullptr, int threads = allThreads);

} // namespace HeifCodec
