#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// HEIF (and AVIF) through libheif: recognising the format by content, reading the picture size
// from the container without decoding, decoding and encoding. Safe on any thread.
namespace HeifCodec {

// Whether the bytes start with an "ftyp" box naming a HEIF or AVIF brand (the first 64 bytes or
// so of the file are enough). Names do not count: a download keeps ".heic" whatever it holds.
bool isHeif(QByteArrayView head);

// Whether AVIF pictures can be decoded here (libheif loads and has an AV1 decoder).
bool canDecodeAvif();

// The displayed size of the primary image, read from the container.
std::optional<QSize> sizeOfFile(const QString &path);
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
