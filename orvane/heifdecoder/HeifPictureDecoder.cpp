/*
 * Decodes the primary image of a HEIF buffer in memory with libheif into interleaved RGB, or RGBA
 * when the file has alpha. It then copies the rows unchanged or scales them into the caller's
 * buffer. Each libheif object is held by a unique_ptr with its release function, so every early
 * return frees what was made. Each failure becomes an Outcome carrying text, with outOfMemory set
 * when libheif reports an allocation error or the scaler fails.
 */
#include "HeifPictureDecoder.h"

#include "PixelScaler.h"

#include <libheif/heif.h>

#include <memory>
#include <mutex>

namespace HeifPictureDecoder {
namespace {

struct ContextDeleter
{
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageDeleter
{
    void operator()(heif_image *i) const { heif_image_release(i); }
};

// Uses libheif's own message when it has one; only heif_error_Memory_allocation_error counts as
// out of memory.
Outcome failed(const heif_error &e)
{
    Outcome outcome;
    outcome.error = e.message ? e.message : "the picture cannot be decoded";
    outcome.outOfMemory = e.code == heif_error_Memory_allocation_error;
    return outcome;
}

Outcome failed(std::string why, bool outOfMemory = false)
{
    Outcome outcome;
    outcome.error = std::move(why);
    outcome.outOfMemory = outOfMemory;
    return outcome;
}

} // namespace

void prepare()
{
    static std::once_flag once;
    // call_once keeps heif_init to a single run even when decode is called from several threads.
    std::call_once(once, [] { heif_init(nullptr); });
}

Outcome decode(const uint8_t *bytes, size_t size, int width, int height, int threads, uint8_t *out, size_t room)
{
    prepare();
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return failed("no memory for the decoder", true);
    // A thread count below 1 is raised to 1.
    heif_context_set_max_decoding_threads(context.get(), threads < 1 ? 1 : threads);
    // Without a copy, `bytes` must stay valid until the context is freed at the end of this call.
    if (const heif_error e = heif_context_read_from_memory_without_copy(context.get(), bytes, size, nullptr); e.code)
        return failed(e);
    heif_image_handle *rawHandle = nullptr;
    if (const heif_error e = heif_context_get_primary_image_handle(context.get(), &rawHandle); e.code)
        return failed(e);
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image *rawImage = nullptr;
    if (const heif_error e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               nullptr);
        e.code)
        return failed(e);
    const std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    int sourceStride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &sourceStride);
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || decodedWidth <= 0 || decodedHeight <= 0 || sourceStride <= 0)
        return failed("the picture has no pixels");

    const int channels = alpha ? 4 : 3;
    Outcome outcome;
    Picture &picture = outcome.picture;
    // Kept at decoded size when both are ≤ 0 or both match exactly; width 0 with height 100 goes
    // to scaling and fails at the check below.
    const bool asDecoded = (width <= 0 && height <= 0) || (width == decodedWidth && height == decodedHeight);
    picture.width = asDecoded ? decodedWidth : width;
    picture.height = asDecoded ? decodedHeight : height;
    if (picture.width <= 0 || picture.height <= 0)
        return failed("no size to scale the picture to");
    picture.stride = DecoderProtocol::strideFor(picture.width, channels);
    // The product is taken in size_t; a picture needing more than `room` bytes is refused before
    // anything is written.
    if (picture.stride * size_t(picture.height) > room)
        return failed("the picture is larger than the room it was given");
    // Pixels takes non-const data; the decoded plane is only read.
    const PixelScaler::Pixels from{const_cast<uint8_t *>(plane), decodedWidth, decodedHeight, size_t(sourceStride)};
    const PixelScaler::Pixels to{out, picture.width, picture.height, picture.stride};
    if (asDecoded) {
        PixelScaler::copyRows(from, to, channels);
        // Copied pixels keep straight alpha; scaled RGBA comes out premultiplied, because scale()
        // premultiplies before it averages.
        picture.format = alpha ? PixelFormat::Rgba8888 : PixelFormat::Rgb888;
    } else {
        // scale() also fails on bad dimensions, yet every failure here is reported as lack of
        // memory.
        if (!PixelScaler::scale(from, to, channels))
            return failed("no memory to scale the picture", true);
        picture.format = alpha ? PixelFormat::Rgba8888Premultiplied : PixelFormat::Rgb888;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace HeifPictureDecoder
