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

struct Result
{
    std::optional<Appcast> feed; // none: `error` and `detail` say why
    UpdateDialogs::Error error = UpdateDialogs::Error::CheckFailed;
    QString detail;
};

// Calls `done` once when the answer is in, unless `context` is gone by then.
QNetworkReply *read(QNetworkAccessManager *network, const QUrl &url, QObject *context,
                    std::function<void(const Result &)> done);

} // namespace UpdateFeedReader
