#include "ServiceAddress.h"

#include "Logging.h"

#include <QHostAddress>
#include <QMutex>

namespace ServiceAddress {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl fromEnvironment()
{
    const QByteArray value = qgetenv(environmentVariable);
    if (value.isEmpty())
        return {};
    const QString text = QString::fromUtf8(value);
    const QUrl url(text, QUrl::StrictMode);
    if (isAcceptable(url))
        return url;
    // Warn once per value: the base is read for every address.
    static QMutex mutex;
    static QString warned;
    const QMutexLocker lock(&mutex);
    if (warned != text) {
        warned = text;
        qCWarning(lcNet) << "ignoring" << environmentVariable << text
                         << "(only https, or http to a loopback host, is accepted)";
    }
    return {};
}

QUrl derive(const QString &path)
{
    QUrl url = base();
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace

bool isAcceptable(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isAcceptable(const QString &text)
{
    return !text.isEmpty() && isAcceptable(QUrl(text, QUrl::StrictMode));
}

bool isAcceptableFromService(const QUrl &url)
{
    if (!isAcceptable(url))
        return false;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    const QUrl chosen = base();
    return url.scheme().compare(chosen.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(chosen.host(), Qt::CaseInsensitive) == 0 && url.port(80) == chosen.port(80);
}

bool isAcceptableFromService(const QString &text)
{
    return !text.isEmpty() && isAcceptableFromService(QUrl(text, QUrl::StrictMode));
}

QUrl base()
{
    const QUrl fromEnv = fromEnvironment();
    return fromEnv.isValid() ? fromEnv : QUrl(QStringLiteral(ORVANE_SERVICE_URL));
}

QUrl defaultEndpoint()
{
    return derive(QStringLiteral("/graphql"));
}

QUrl configurationUrl()
{
    return derive(QStringLiteral("/api/endpoint"));
}

QUrl defaultFeedUrl()
{
    return derive(QStringLiteral("/updates/appcast.xml"));
}

QUrl siteLink(const QString &name, const QUrlQuery &query)
{
    QUrl url = derive(QStringLiteral("/go/") + name);
    url.setQuery(query);
    return url;
}

QStringList cookieHosts()
{
    return {base().host()};
}

bool isSecure()
{
    return base().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isServiceUrl(const QUrl &url)
{
    return isAcceptable(url) && cookieHosts().contains(url.host(), Qt::CaseInsensitive);
}

} // namespace ServiceAddress
