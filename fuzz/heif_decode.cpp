// A picture file decoded the way the program decodes every picture it reads (downloads, imports,
// thumbnails, the views): ImageFileManager::readImage fitted into a thumbnail's box, and for HEIF
// and AVIF the check of what decoding would really allocate. A picture decodes to no more than it
// declares: what libheif hands back is never larger than the size the check let through (give or
// take the padding of a coded frame to whole coding blocks).
#include "FuzzInput.h"

#include "HeifCodec.h"
#include "HeifDecodeCheck.h"
#include "ImageFileManager.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// Pictures within the program's limit can still take a gigabyte to decode; the run decodes only
// small ones, so that it finds faults rather than the memory limit. Every input is still checked.
constexpr qint64 decodedHere = 1024 * 1024;

qint64 pixels(const QSize &size)
{
    return qint64(size.width()) * size.height();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const bool heif = HeifCodec::isHeif(bytes.first(qMin<qsizetype>(bytes.size(), 64)));
    QSize declared;
    if (heif) {
        const Result<QSize> checked = HeifDecodeCheck::check(bytes);
        const std::optional<QSize> shown = HeifCodec::sizeOfData(bytes);
        if (!checked || !shown || pixels(*checked) > decodedHere)
            return 0;
        const QImage decoded = HeifCodec::decode(bytes);
        // Rotation turns and cropping trims the declared picture; neither makes it larger.
        const QSize most = *checked + QSize(HeifDecodeCheck::codingPadding - 1, HeifDecodeCheck::codingPadding - 1);
        const auto within = [&](const QSize &s) { return s.width() <= most.width() && s.height() <= most.height(); };
        if (!decoded.isNull() && !within(decoded.size()) && !within(decoded.size().transposed()))
            __builtin_trap();
        declared = *checked;
    } else {
        QBuffer probe;
        probe.setData(bytes);
        probe.open(QIODevice::ReadOnly);
        declared = QImageReader(&probe).size();
        if (!declared.isValid() || pixels(declared) > decodedHere)
            return 0;
    }
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const QImage fitted = ImageFileManager::readImage(&device, QSize(64, 64));
    if (!fitted.isNull() && (fitted.width() > 64 || fitted.height() > 64))
        __builtin_trap();
    return 0;
}
