#include "UpdateFeedReader.h"

#include "UpdateRequest.h"

#include <QNetworkReply>

namespace UpdateFeedReader {

namespace {
constexpr qint64 maxFeedBytes = 4 << 20;
}

QNetworkReply *read(QNetworkAccessManager *network, const QUrl &url, QObject *context,
                    std::function<void(const Result &)> done)
{
    QNetworkReply *reply = UpdateRequest::get(network, url);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxFeedBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        reply->deleteLater();
        Result result;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            result.detail = QStringLiteral("feed request failed (HTTP %1): %2").arg(status).arg(reply->errorString());
        } else {
            QString error;
            result.feed = Appcast::parse(reply->readAll(), reply->url(), &error);
            result.error = UpdateDialogs::Error::FeedInvalid;
            result.detail = QStringLiteral("the feed cannot be read: %1").arg(error);
        }
        done(result);
    });
    return reply;
}

} // namespace UpdateFeedReader
