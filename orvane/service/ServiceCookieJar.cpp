#include "ServiceCookieJar.h"

#include "ServiceAddress.h"

#include <algorithm>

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
    if (!ServiceAddress::isServiceUrl(url))
        cookies.removeIf([this](const QNetworkCookie &cookie) { return isServiceCookie(cookie); });
    return cookies;
}
