#include "PictureFormats.h"

#include <libheif/heif.h>

namespace PictureFormats {

bool hasAvifDecoder()
{
    static const bool available = [] {
        heif_init(nullptr); // loads the decoder plugins; counted, and kept for the process
        return heif_have_decoder_for_format(heif_compression_AV1) != 0;
    }();
    return available;
}

QStringList imageExtensions()
{
    QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
                           QStringLiteral("heic")};
    if (hasAvifDecoder())
        extensions << QStringLiteral("avif");
    return extensions;
}

} // namespace PictureFormats
