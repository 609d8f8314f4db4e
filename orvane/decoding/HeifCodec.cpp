#include "HeifCodec.h"

#include "DecoderProtocol.h"
#include "FittedSize.h"
#include "HeifDecodeCheck.h"
#include "HeifDecoderBudget.h"
#include "HeifDecoderHost.h"
#include "HeifDecoderLimits.h"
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
struct HandleDeleter
{
    void operator()(heif_image_handle *h) const { heif().image_handle_release(h); }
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
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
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

Handle primaryImage(heif_context *context, QString *error)
{
    heif_image_handle *handle = nullptr;
    if (!ok(heif().context_get_primary_image_handle(context, &handle), error))
        return {};
    return Handle(handle);
}

// A context that refuses, while reading the container, any image larger than the picture limit
// (as far as the loaded libheif checks; what a decode may cost is bounded by its decoder process).
Context limitedContext()
{
    Context context(heif().context_alloc());
    if (context)
        HeifLibrary::limit(heif(), context.get());
    return context;
}

QSize sizeOf(const heif_image_handle *handle)
{
    return {heif().image_handle_get_width(handle), heif().image_handle_get_height(handle)};
}

Handle primaryImageOf(const QByteArray &data, Context &context, QString *error)
{
    context = limitedContext();
    if (!context
        || !ok(heif().context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr),
               error))
        return {};
    return primaryImage(context.get(), error);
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
// The displayed size of a picture whose decoding keeps to what it declares. A declared size
// above the limit is given as it is (the callers refuse it as too large, saying so); a picture
// whose real sizes exceed the limit or disagree with the declared one has no size.
std::optional<QSize> checkedSize(QByteArrayView bytes)
{
    if (!HeifLibrary::api())
        return std::nullopt;
    Context context = limitedContext();
    if (!context
        || !ok(heif().context_read_from_memory_without_copy(context.get(), bytes.data(), size_t(bytes.size()), nullptr),
               nullptr))
        return std::nullopt;
    const Handle handle = primaryImage(context.get(), nullptr);
    if (!handle)
        return std::nullopt;
    const QSize size = sizeOf(handle.get());
    if (size.isEmpty())
        return std::nullopt;
    if (!PictureSizeLimit::allows(size))
        return size;
    return HeifDecodeCheck::check(bytes) ? std::optional<QSize>(size) : std::nullopt;
}
} // namespace

std::optional<QSize> sizeOfFile(const QString &path)
{
    // Read, not mapped: a file in the picture folder may be rewritten meanwhile, and a mapping
    // read past its new end would end the program.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    return checkedSize(file.readAll());
}

std::optional<QSize> sizeOfData(const QByteArray &data)
{
    return checkedSize(data);
}

QImage decode(const QByteArray &data, const QSize &fitIn, QString *error)
{
    if (!HeifLibrary::api(error))
        return {};
    Context context;
    const Handle handle = primaryImageOf(data, context, error);
    if (!handle)
        return {};
    // The first refusals, with a clear reason and no process: a declared size above the limit, and
    // a picture whose grid, overlay canvas or coded frames are larger than it declares. What the
    // decode may cost is bounded by the decoder process's limits, not by these.
    const QSize declared = sizeOf(handle.get());
    if (!PictureSizeLimit::allows(declared, error))
        return {};
    if (const Result<QSize> checked = HeifDecodeCheck::check(data); !checked) {
        if (error)
            *error = checked.error();
        return {};
    }
    // Coded before cropping: the larger of the two sizes is what decoding allocates.
    const qint64 coded = qMax(qint64(heif().image_handle_get_ispe_width(handle.get()))
                                  * heif().image_handle_get_ispe_height(handle.get()),
                              qint64(declared.width()) * declared.height());
    const QSize size = fittedSize(declared, fitIn);
    const HeifDecoderLimits limits =
        HeifDecoderLimits::forPicture(coded, data.size(), qint64(DecoderProtocol::pixelBytesFor(size.width(), size.height())));
    const DecodeBudget::Ticket ticket = HeifDecoderBudget::shared()->acquire(limits.memoryCeiling);
    Result<QImage> decoded = HeifDecoderHost::shared()->decode(data, size, limits);
    if (!decoded) {
        if (error)
            *error = decoded.error();
        return {};
    }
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
