#pragma once

#include "HeifCodec.h"
#include "HeifFileBuilder.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtEndian>

// Small, valid picture files whose headers declare another size than the pixels they hold, as a
// hostile server or a hostile file would send them: the declared size is patched into the header
// of a picture made here (libheif for HEIF, Qt for PNG and JPEG). The HEIF grid and overlay
// declare 64 × 48 and are built at the size asked for: only their grid data or canvas says so.
namespace CraftedPictures {

enum class Format { Heif, Png, Jpeg, HeifGrid, HeifOverlay };

inline const char *name(Format format)
{
    switch (format) {
    case Format::Heif: return "heif";
    case Format::Png: return "png";
    case Format::Jpeg: return "jpeg";
    case Format::HeifGrid: return "heif grid";
    case Format::HeifOverlay: return "heif overlay";
    }
    return "?";
}

inline QImage smallPicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

inline quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

template <typename T>
void put(QByteArray &bytes, qsizetype at, T value)
{
    qToBigEndian<T>(value, bytes.data() + at);
}

// The picture's bytes, its header declaring `declared` (JPEG sides up to 65535).
inline QByteArray bytes(Format format, const QSize &declared)
{
    QByteArray out;
    if (format == Format::HeifGrid || format == Format::HeifOverlay) {
        const HeifFileBuilder::Coded tile = HeifFileBuilder::encoded({64, 64});
        return format == Format::HeifGrid ? HeifFileBuilder::gridPicture(tile, 1, 1, declared, {64, 48})
                                          : HeifFileBuilder::overlayPicture(tile, declared, {64, 48});
    }
    if (format == Format::Heif) {
        out = HeifCodec::encode(smallPicture(), 50);
        // Every "ispe" box (the picture's and its tiles'): "ispe", version and flags, width, height.
        qsizetype found = 0;
        for (qsizetype at = out.indexOf("ispe"); at >= 0; at = out.indexOf("ispe", at + 4), ++found) {
            put<quint32>(out, at + 8, quint32(declared.width()));
            put<quint32>(out, at + 12, quint32(declared.height()));
        }
        // libheif writes the picture as a grid of tiles, whose output size (in the "idat" box:
        // version, flags, rows - 1, columns - 1, width, height) is what a decoder allocates.
        const qsizetype grid = out.indexOf("idat");
        if (grid >= 0) {
            const bool wide = quint8(out.at(grid + 5)) & 1;
            if (wide) {
                put<quint32>(out, grid + 8, quint32(declared.width()));
                put<quint32>(out, grid + 12, quint32(declared.height()));
            } else {
                put<quint16>(out, grid + 8, quint16(declared.width()));
                put<quint16>(out, grid + 10, quint16(declared.height()));
            }
        }
        return found > 0 ? out : QByteArray();
    }
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    smallPicture().save(&buffer, format == Format::Png ? "PNG" : "JPG");
    if (format == Format::Png) {
        // Signature, then the IHDR chunk: length, "IHDR", width, height, five bytes, its CRC.
        put<quint32>(out, 16, quint32(declared.width()));
        put<quint32>(out, 20, quint32(declared.height()));
        put<quint32>(out, 29, crc32(QByteArrayView(out).sliced(12, 17)));
        return out;
    }
    // The baseline frame header: FF C0, length, precision, height, width.
    const qsizetype sof = out.indexOf(QByteArrayLiteral("\xff\xc0"));
    if (sof < 0)
        return {};
    put<quint16>(out, sof + 5, quint16(declared.height()));
    put<quint16>(out, sof + 7, quint16(declared.width()));
    return out;
}

inline QString write(const QString &path, Format format, const QSize &declared)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes(format, declared)) <= 0)
        return {};
    return path;
}

} // namespace CraftedPictures
