/*
 * Derives every service address from one base URL, read again at each call: the environment's
 * override when acceptable, else the build-time default. derive() appends a path to that base. The
 * acceptance checks compare scheme, host and port, so the token goes only to https addresses or to
 * loopback http on a configured origin. An environment value that is rejected is logged once for
 * each distinct value.
 */
#include "ServiceAddress.h"

#include "Logging.h"
#include "WebAddress.h"

#include <QHash>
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

int defaultPort(const QUrl &url)
{
    // Any other scheme gets -1, QUrl's "no port", so two such URLs without ports compare equal on
    // port.
    return url.scheme() == u"https" ? 443 : url.scheme() == u"http" ? 80 : -1;
}

// The same scheme, host and port (an absent port being the scheme's own).
bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QUrl fromEnvironment(const char *variable = environmentVariable)
{
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty())
        return {};
    const QString text = QString::fromUtf8(value);
    const QUrl url = WebAddress::parse(text);
    if (isAcceptable(url))
        return url;
    // Warn once per value: the base is read for every address.
    static QMutex mutex;
    static QHash<QByteArray, QString> warned; // by variable
    const QMutexLocker lock(&mutex);
    // The map is keyed by variable and holds the last rejected text. A repeat of that text stays
    // silent, while a new bad value warns again. The mutex guards the shared statics.
    if (QString &last = warned[QByteArray(variable)]; last != text) {
        last = text;
        qCWarning(lcNet) << "ignoring" << variable << text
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
    // Any query or fragment on the base is dropped, so the derived address carries only the joined
    // path.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace

bool isAcceptable(const QUrl &url)
{
    if (!WebAddress::isWebAddress(url))
        return false;
    return url.scheme() == u"https" || isLoopbackHost(url.host());
}

bool isAcceptable(const QString &text)
{
    return isAcceptable(WebAddress::parse(text));
}

bool isAcceptableFromService(const QUrl &url)
{
    if (!isAcceptable(url))
        return false;
    if (url.scheme() == u"https")
        return true;
    // A non-https address from the service passes only on the exact origin of one of the two
    // bases, not on another port or host.
    return isSameOrigin(url, base()) || isSameOrigin(url, imageBase());
}

bool isAcceptableFromService(const QString &text)
{
    return isAcceptableFromService(WebAddress::parse(text));
}

QUrl base()
{
    const QUrl fromEnv = fromEnvironment();
    // Read afresh on each call, so a change to the environment shows in the next derived address.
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

QUrl imageBase()
{
    if (const QUrl fromEnv = fromEnvironment(imageEnvironmentVariable); fromEnv.isValid())
        return fromEnv;
    // An acceptable service override with no image override moves the images along with the
    // service.
    if (fromEnvironment().isValid())
        return base();
    const QUrl builtIn(QStringLiteral(ORVANE_IMAGE_URL));
    // A built-in image address that fails isAcceptable, an empty one included, falls back to the
    // service's base.
    return isAcceptable(builtIn) ? builtIn : base();
}

QString apiHost()
{
    return base().host();
}

QString imageHost()
{
    return imageBase().host();
}

QStringList cookieHosts()
{
    QStringList hosts{apiHost()};
    // The comparison ignores case, so an image host differing from the API host only in case is
    // listed once.
    if (!hosts.contains(imageHost(), Qt::CaseInsensitive))
        hosts << imageHost();
    return hosts;
}

bool isSecure()
{
    return base().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isCookieOrigin(const QUrl &url)
{
    return isAcceptable(url) && (isSameOrigin(url, base()) || isSameOrigin(url, imageBase()));
}

bool isServiceUrl(const QUrl &url)
{
    return isAcceptable(url) && isSameOrigin(url, base());
}

} // namespace ServiceAddress
