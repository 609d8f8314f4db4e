#pragma once

#include "Appcast.h"
#include "UpdateDialogs.h"

#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// Fetches and parses the update feed: status 200, at most 4 MiB, a well-formed appcast.
namespace UpdateFeedReader {

// What a feed request came to: the feed, or why there is none and which message tells the user.
struct FeedRead
{
    Result<Appcast> feed = Failure{};
    UpdateDialogs::Error error = UpdateDialogs::Error::CheckFailed; // when `feed` failed
};

// Calls `done` once when the answer is in, unless `context` is gone by then.
QNetworkReply *read(QNetworkAccessManager *network, const QUrl &url, QObject *context,
                    std::function<void(const FeedRead &)> done);

} // namespace UpdateFeedReader
