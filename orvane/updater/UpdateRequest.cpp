/*
 * Builds every updater GET with a 5-redirect limit, a 30 s stall timeout and a user agent naming
 * version and build.
 */
#include "UpdateRequest.h"

#include "Logging.h"
#include "ServiceAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace UpdateRequest {

QNetworkReply *get(QNetworkAccessManager *network, const QUrl &url)
{
    QNetworkRequest request(url);
    // Under this policy each redirect waits until redirectAllowed is emitted. The handler below
    // emits it only for targets ServiceAddress accepts and aborts the reply for any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(30'000);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Orvane/%1 (Linux; build %2)").arg(QStringLiteral(ORVANE_VERSION), QStringLiteral(ORVANE_BUILD_NUMBER)));
    QNetworkReply *reply = network->get(request);
    // Connected with the reply as context, so the check goes away with the reply.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (ServiceAddress::isAcceptableFromService(target)) {
            emit reply->redirectAllowed();
        } else {
            qCWarning(lcShell) << "updater: refusing a redirect to an address that is not https";
            reply->abort();
        }
    });
    return reply;
}

} // namespace UpdateRequest
