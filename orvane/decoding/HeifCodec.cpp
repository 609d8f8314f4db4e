#include "HeifCodec.h"

#include "DecoderProtocol.h"
#include "FittedSize.h"
#include "HeifDecodeCheck.h"
#include "HeifDecoderBudget.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
#include "HeifHeader.h"
#include "HeifLibrary.h"
#include "PictureSizeLimit.h"

#include <QColorSpace>
#include <QFile>
#include <QtEndian>

#include <memory>

namespace HeifCodec {

namespace {
// Objects of the library exist only once it is loaded.
const HeifLibrary::Api &heif()
{
    return *HeifLibrary::api();
}

struct ContextDeleter
{
    void operator()(heif_context *c) const { heif().context_free(c); }
};
struct ImageDeleter
{
    void operator()(heif_image *i) const { heif().image_release(i); }
};
struct EncoderDeleter
{
    void operator()(heif_encoder *e) const { heif().encoder_release(e); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

bool ok(const heif_error &e, QString *error)
{
    if (e.code == heif_error_Ok)
        return true;
    if (error)
        *error = QString::fromUtf8(e.message);
    return false;
}

bool isHeifBrand(QByteArrayView brand)
{
    static const char *const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm",
                                         "hevs", "mif1", "msf1", "avif", "avis"};
    for (const char *b : brands) {
        if (brand == QByteArrayView(b, 4))
            return true;
    }
    return false;
}

heif_error writeToByteArray(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}
} // namespace

bool isHeif(QByteArrayView head)
{
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    const quint32 boxSize = qFromBigEndian<quint32>(head.data());
    if (boxSize < 16)
        return false;
    if (isHeifBrand(head.sliced(8, 4)))
        return true;
    // The compatible brands follow the minor version.
    const qsizetype end = qMin<qsizetype>(head.size(), boxSize);
    for (qsizetype at = 16; at + 4 <= end; at += 4) {
        if (isHeifBrand(head.sliced(at, 4)))
            return true;
    }
    return false;
}

bool canDecodeAvif()
{
    const HeifLibrary::Api *library = HeifLibrary::api();
    return library && library->have_decoder_for_format(heif_compression_AV1) != 0;
}

namespace {
Result<qint64> deviceSize(QIODevice *device)
{
    const qint64 size = device->size() - device->pos();
    if (size > maximumFileBytes)
        return Failure{QStringLiteral("the file is %1 MiB, more than the %2 MiB a HEIF picture is read from")
                           .arg(size / (1024 * 1024))
                           .arg(maximumFileBytes / (1024 * 1024))};
    return size;
}

std::optional<QSize> shownSize(const Result<HeifHeader> &header)
{
    if (!header || header->displayed.isEmpty())
        return std::nullopt;
    return header->displayed;
}
} // namespace

Result<QByteArray> readWhole(QIODevice *device)
{
    if (!device || !device->isOpen())
        return Failure{QStringLiteral("nothing to read")};
    if (device->isSequential()) {
        QByteArray bytes = device->read(maximumFileBytes + 1);
        if (bytes.size() > maximumFileBytes)
            return Failure{QStringLiteral("the file is more than the %1 MiB a HEIF picture is read from")
                               .arg(maximumFileBytes / (1024 * 1024))};
        return bytes;
    }
    if (const Result<qint64> size = deviceSize(device); !size)
        return Failure{size.error()};
    return device->readAll();
}

std::optional<QSize> sizeOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    return sizeOfDevice(&file);
}

std::optional<QSize> sizeOfDevice(QIODevice *device)
{
    if (!device || !device->isOpen() || device->isSequential() || !deviceSize(device))
        return std::nullopt;
    const std::optional<QSize> size = shownSize(HeifHeader::read(device));
    if (!size || !PictureSizeLimit::allows(*size))
        return size;
    // A size within the limit is the size only of a picture whose parts keep to it: that takes
    // the coded data (within the file size limit), as a decode would.
    const qint64 start = device->pos();
    const Result<QByteArray> bytes = readWhole(device);
    device->seek(start);
    return bytes && HeifDecodeCheck::check(*bytes) ? size : std::nullopt;
}

std::optional<QSize> sizeOfData(const QByteArray &data)
{
    const std::optional<QSize> size = shownSize(HeifHeader::read(QByteArrayView(data)));
    if (!size || !PictureSizeLimit::allows(*size))
        return size;
    return HeifDecodeCheck::check(data) ? size : std::nullopt;
}

QImage decode(const QByteArray &data, const QSize &fitIn, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    const Result<HeifHeader> header = HeifHeader::read(QByteArrayView(data));
    if (!header)
        return fail(header.error());
    // The first refusals, with a clear reason and no process: a declared size above the limit, and
    // a picture whose grid, overlay canvas or coded frames are larger than it declares. What the
    // decode may cost is bounded by the decoder process's limits, not by these.
    const QSize shown = header->displayed;
    if (!PictureSizeLimit::allows(shown, error))
        return {};
    const Result<QSize> checked = HeifDecodeCheck::check(data);
    if (!checked)
        return fail(checked.error());
    // Coded before cropping: the larger of the two sizes is what decoding allocates.
    const qint64 coded = qMax(qint64(checked->width()) * checked->height(), qint64(shown.width()) * shown.height());
    const QSize size = fittedSize(shown, fitIn);
    const qint64 pixelBytes = qint64(DecoderProtocol::pixelBytesFor(size.width(), size.height()));
    const HeifDecoderLimits limits = HeifDecoderLimits::isThumbnail(fitIn)
                                         ? HeifDecoderLimits::forThumbnail(coded, data.size(), pixelBytes)
                                         : HeifDecoderLimits::forPicture(coded, data.size(), pixelBytes);
    const DecodeBudget::Ticket ticket = HeifDecoderBudget::shared()->acquire(limits.memoryCeiling);
    Result<QImage> decoded = HeifDecoderHost::shared()->decode(data, size, limits);
    if (!decoded)
        return fail(decoded.error());
    return std::move(decoded).value();
}

QByteArray encode(const QImage &source, int quality, QString *error, int threads)
{
    if (source.isNull()) {
        if (error)
            *error = QStringLiteral("no picture to write");
        return {};
    }
    if (!HeifLibrary::api(error))
        return {};
    QImage image = source;
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    const bool alpha = image.hasAlphaChannel();
    image = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);

    Context context(heif().context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (!context || !ok(heif().context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder), error))
        return {};
    const Encoder encoder(rawEncoder);
    heif().encoder_set_lossy_quality(encoder.get(), quality);
    // x265's default in libheif ("slow") takes several seconds per screen-sized picture; the fastest
    // preset keeps setting a photo around a second or two, at some cost in file size. Encoders
    // without the parameter (other HEVC plugins) keep their own default.
    heif().encoder_set_parameter_string(encoder.get(), "preset", "ultrafast");
    // The preset turns SAO off, and x265 3.5 then never frees the SAO buffers it made for every
    // row of coded blocks: about 0.3 MiB kept per screen-sized picture, every set of a photo.
    // With SAO on they go with the encoder (and the picture gains a little).
    heif().encoder_set_parameter_string(encoder.get(), "x265:sao", "1");
    if (threads > 0) {
        // One picture is one frame: more frame encoders than one only wait. Without a pool x265
        // encodes on the calling thread and one helper that takes turns with it.
        const QByteArray pool = threads == 1 ? QByteArrayLiteral("none") : QByteArray::number(threads);
        heif().encoder_set_parameter_string(encoder.get(), "x265:pools", pool.constData());
        heif().encoder_set_parameter_string(encoder.get(), "x265:frame-threads", "1");
    }

    heif_image *rawImage = nullptr;
    if (!ok(heif().image_create(image.width(), image.height(), heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage),
            error))
        return {};
    const Image heifImage(rawImage);
    if (!ok(heif().image_add_plane(heifImage.get(), heif_channel_interleaved, image.width(), image.height(), 8), error))
        return {};
    int stride = 0;
    uint8_t *plane = heif().image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    const qsizetype rowBytes = qsizetype(image.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < image.height(); ++y)
        memcpy(plane + qsizetype(y) * stride, image.constScanLine(y), size_t(rowBytes));

    if (!ok(heif().context_encode_image(context.get(), heifImage.get(), encoder.get(), nullptr, nullptr), error))
        return {};
    QByteArray out;
    heif_writer writer{1, &writeToByteArray};
    if (!ok(heif().context_write(context.get(), &writer, &out), error))
        return {};
    return out;
}

} // namespace HeifCodec
