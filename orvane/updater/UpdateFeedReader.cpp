/*
 * Starts the feed request and turns its answer into one FeedRead for `done`. A feed body over 4
 * MiB is aborted mid-transfer, which ends the reply with an error and is reported as a failed
 * request. Transport errors and non-200 statuses keep the default CheckFailed message; only a 200
 * answer that does not parse is tagged FeedInvalid.
 */
#include "UpdateFeedReader.h"

#include "UpdateRequest.h"

#include <QNetworkReply>

namespace UpdateFeedReader {

namespace {
constexpr qint64 maxFeedBytes = 4 << 20;
}

QNetworkReply *read(QNetworkAccessManager *network, const QUrl &url, QObject *context,
                    std::function<void(const FeedRead &)> done)
{
    QNetworkReply *reply = UpdateRequest::get(network, url);
    // The reply itself is the connection context, so this size guard lives exactly as long as the
    // reply.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxFeedBytes)
            reply->abort();
    });
    // `context` as the receiver means `done` is not called once the owner is destroyed.
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        // Deferred deletion keeps the reply readable for the rest of this handler.
        reply->deleteLater();
        FeedRead read;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            read.feed = Failure{QStringLiteral("feed request failed (HTTP %1): %2").arg(status).arg(reply->errorString())};
        } else {
            read.feed = Appcast::parse(reply->readAll(), reply->url());
            // Set on every 200 answer; it is only looked at when `feed` holds a failure.
            read.error = UpdateDialogs::Error::FeedInvalid;
            if (!read.feed)
                read.feed = Failure{QStringLiteral("the feed cannot be read: %1").arg(read.feed.error())};
        }
        done(read);
    });
    return reply;
}

} // namespace UpdateFeedReader
