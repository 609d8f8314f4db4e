#pragma once

#include <QUrl>

class QQmlEngine;

// Where a card's Image takes its thumbnail from: a web address goes through the thumbnail
// providers (installed on `engine` on first use), from memory when it was shown before
// (`cached`, to be loaded synchronously) and from the image downloader otherwise; a picture on
// disk goes through the picture file provider (decoded off the engine's image reader thread); any
// other address is used as it is, and so is every address when there is no engine.
namespace ThumbnailSource {

struct Source
{
    QUrl url;
    bool cached = false;
};

Source forAddress(QQmlEngine *engine, const QUrl &address);

// What an Image loads for `address`: a file on disk through the picture file provider, any other
// address as it is.
QUrl forPictureFile(QQmlEngine *engine, const QUrl &address);

} // namespace ThumbnailSource
