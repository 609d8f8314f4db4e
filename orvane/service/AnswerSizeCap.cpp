#include "AnswerSizeCap.h"

#include <QNetworkReply>
#include <QString>

namespace {
constexpr char exceededProperty[] = "orvaneAnswerTooLarge";
}

namespace AnswerSizeCap {

void watch(QNetworkReply *reply, qint64 maximumBytes)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maximumBytes](qint64 received, qint64 total) {
        if ((received > maximumBytes || total > maximumBytes) && !exceeded(reply) && reply->isRunning()) {
            reply->setProperty(exceededProperty, true);
            reply->abort();
        }
    });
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
