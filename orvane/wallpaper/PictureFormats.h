#pragma once

#include <QStringList>

// The picture formats the engine recognises in the picture folder and asks for in downloads.
namespace PictureFormats {

// Whether libheif can decode AVIF here (an AV1 decoder plugin is present). Safe on any thread.
bool hasAvifDecoder();

// Lower-case extensions that count as pictures: "png", "jpg", "jpeg", "webp", "heic", and "avif"
// last when an AVIF decoder is present. Safe on any thread.
QStringList imageExtensions();

// Whether a file name's extension (any case) is one of those. Only an "avif" name asks whether
// AVIF can be decoded, so that looking through a folder without one does not load libheif.
bool isPictureName(const QString &name);

} // namespace PictureFormats
