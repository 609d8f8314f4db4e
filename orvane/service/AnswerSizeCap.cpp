#include "AnswerSizeCap.h"

#include <QNetworkReply>
#include <QString>

namespace {
constexpr char exceededProperty[] = "orvaneAnswerTooLong";
constexpr char takenProperty[] = "orvaneAnswerBytesTaken";

void cut(QNetworkReply *reply)
{
    if (AnswerSizeCap::exceeded(reply) || !reply->isRunning())
        return;
    reply->setProperty(exceededProperty, true);
    reply->abort();
}
} // namespace

namespace AnswerSizeCap {

// Connected before any reader of the reply, so that at each arrival what the reader has taken
// plus what waits unread is all that came.
void watch(QNetworkReply *reply, qint64 maximumBytes)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maximumBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maximumBytes)
            cut(reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maximumBytes] {
        if (reply->property(takenProperty).toLongLong() + reply->bytesAvailable() > maximumBytes)
            cut(reply);
    });
}

void taken(QNetworkReply *reply, qint64 bytes)
{
    reply->setProperty(takenProperty, reply->property(takenProperty).toLongLong() + bytes);
}

bool exceeded(const QNetworkReply *reply)
{
    return reply->property(exceededProperty).toBool();
}

QString failureText(qint64 maximumBytes)
{
    return QStringLiteral("malformed answer: longer than %1 bytes").arg(maximumBytes);
}

} // namespace AnswerSizeCap
