/*
 * Decides which update addresses are accepted, and builds the service base and feed addresses from
 * the environment or the build-time default.
 */
#include "UpdateFeedPolicy.h"

#include "Logging.h"

#include <QHostAddress>

namespace UpdateFeedPolicy {

bool isAcceptable(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl serviceBaseUrl()
{
    const QString fromEnv = qEnvironmentVariable("ORVANE_SERVICE_URL");
    if (!fromEnv.isEmpty()) {
        const QUrl url(fromEnv, QUrl::StrictMode);
        if (isAcceptable(url))
            return url;
        qCWarning(lcShell) << "ignoring ORVANE_SERVICE_URL: only https, or http on a loopback host, is accepted";
    }
    // The build-time default is returned without going through isAcceptable().
    return QUrl(QStringLiteral(ORVANE_SERVICE_URL));
}

QUrl defaultFeedUrl()
{
    QUrl url = serviceBaseUrl();
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/appcast.xml"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace UpdateFeedPolicy
