/*
 * Decides which extensions count as pictures: a fixed list always, plus "avif" only when libheif
 * can decode it, that probe run once and cached.
 */
#include "PictureFormats.h"

#include "HeifCodec.h"

#include <QFileInfo>

namespace PictureFormats {

bool hasAvifDecoder()
{
    // The libheif probe runs on the first call only, and C++ makes that static initialization
    // thread-safe.
    static const bool available = HeifCodec::canDecodeAvif();
    return available;
}

namespace {
const QString avif = QStringLiteral("avif");

const QStringList &alwaysKnown()
{
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("webp"), QStringLiteral("heic")};
    return extensions;
}
} // namespace

QStringList imageExtensions()
{
    // Asked when first needed, not at start-up: the answer loads libheif.
    return hasAvifDecoder() ? alwaysKnown() + QStringList{avif} : alwaysKnown();
}

bool isPictureName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    // The fixed list is checked first, so only an "avif" name ever triggers the probe; "Photo.JPG"
    // gives "jpg" and matches.
    return alwaysKnown().contains(suffix) || (suffix == avif && hasAvifDecoder());
}

} // namespace PictureFormats
