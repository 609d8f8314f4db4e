#include "PictureFormats.h"

#include "HeifCodec.h"

namespace PictureFormats {

bool hasAvifDecoder()
{
    static const bool available = HeifCodec::canDecodeAvif();
    return available;
}

QStringList imageExtensions()
{
    // Asked when first needed, not at start-up: the answer loads libheif.
    static const QStringList extensions = [] {
        QStringList list{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
                         QStringLiteral("heic")};
        if (hasAvifDecoder())
            list << QStringLiteral("avif");
        return list;
    }();
    return extensions;
}

} // namespace PictureFormats
