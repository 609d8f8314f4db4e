#include "ServiceCookieJar.h"

#include "Logging.h"
#include "ServiceAddress.h"

#include <algorithm>

namespace {
// Whether a cookie for `domain` is sent to `host`: a leading dot names the host and the hosts
// under it, no dot that host alone.
bool reaches(const QString &domain, const QString &host)
{
    if (!domain.startsWith(u'.'))
        return domain.compare(host, Qt::CaseInsensitive) == 0;
    return host.compare(QStringView(domain).mid(1), Qt::CaseInsensitive) == 0 || host.endsWith(domain, Qt::CaseInsensitive);
}
} // namespace

void ServiceCookieJar::setServiceCookie(const QNetworkCookie &cookie)
{
    insertCookie(cookie);
    if (!isServiceCookie(cookie))
        m_serviceCookies << cookie;
}

bool ServiceCookieJar::isServiceCookie(const QNetworkCookie &cookie) const
{
    return std::any_of(m_serviceCookies.cbegin(), m_serviceCookies.cend(),
                       [&](const QNetworkCookie &known) { return known.hasSameIdentifier(cookie); });
}

QList<QNetworkCookie> ServiceCookieJar::cookiesForUrl(const QUrl &url) const
{
    QList<QNetworkCookie> cookies = QNetworkCookieJar::cookiesForUrl(url);
    if (!ServiceAddress::isCookieOrigin(url))
        cookies.removeIf([this](const QNetworkCookie &cookie) { return isServiceCookie(cookie); });
    return cookies;
}

bool ServiceCookieJar::shadowsServiceCookie(const QNetworkCookie &cookie) const
{
    return std::any_of(m_serviceCookies.cbegin(), m_serviceCookies.cend(), [&](const QNetworkCookie &known) {
        QString host = known.domain();
        if (host.startsWith(u'.'))
            host.remove(0, 1);
        return known.name() == cookie.name() && reaches(cookie.domain(), host);
    });
}

void ServiceCookieJar::keepToHost(QNetworkCookie &cookie, const QUrl &url) const
{
    if (cookie.domain().isEmpty())
        return; // host-only already
    QNetworkCookie asSet = cookie;
    asSet.normalize(url);
    // A Domain the jar refuses stays for the jar to refuse; one it takes is narrowed to the host.
    if (validateCookie(asSet, url))
        cookie.setDomain(QString());
}

bool ServiceCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    const bool fromApiHost = url.host().compare(ServiceAddress::apiHost(), Qt::CaseInsensitive) == 0;
    const bool fromOrigin = ServiceAddress::isCookieOrigin(url);
    if (fromApiHost && fromOrigin)
        return QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    QList<QNetworkCookie> accepted;
    for (QNetworkCookie cookie : cookies) {
        if (!fromApiHost)
            keepToHost(cookie, url);
        // The jar fills the domain in itself: a cookie handed to it with its host as the domain
        // would reach the hosts under that one too.
        QNetworkCookie asSet = cookie;
        asSet.normalize(url);
        if (!fromOrigin && shadowsServiceCookie(asSet)) {
            qCInfo(lcNet).noquote() << "ignoring the cookie" << cookie.name() << "from" << url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toDisplayString()
                                    << "(the service's own cookie of that name comes from the service only)";
            continue;
        }
        accepted << cookie;
    }
    return !accepted.isEmpty() && QNetworkCookieJar::setCookiesFromUrl(accepted, url);
}
