#pragma once

#include <QUrl>

class QQmlEngine;

// Where a card's Image takes its thumbnail from: a web address goes through the thumbnail
// providers (installed on `engine` on first use), from memory when it was shown before
// (`cached`, to be loaded synchronously) and from the image downloader otherwise; any other
// address (a picture of the library on disk) is used as it is, and so is every address when there
// is no engine.
namespace ThumbnailSource {

struct Source
{
    QUrl url;
    bool cached = false;
};

Source forAddress(QQmlEngine *engine, const QUrl &address);

} // namespace ThumbnailSource
