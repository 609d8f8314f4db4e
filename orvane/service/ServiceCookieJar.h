#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The shared HTTP client's cookie jar. The cookies the program sets for the service (the device
// token) go to the service's origins only, its API's and its image server's
// (ServiceAddress::isCookieOrigin: scheme, host and port): a cookie names a host but no port or
// scheme, and would otherwise reach every port of the host. For the same reason a cookie of such
// a name that another origin sets (another port or scheme of a service host, or a domain above
// it) is dropped: it would replace the service's own, or be sent to the service beside it.
// Only the API host's cookies reach the API host: a cookie that any other host sets (the image
// server among them) is kept for that host alone, its Domain attribute dropped, since a parent
// domain would carry it to the API host beside it. The API host's cookies behave as in any jar.
class ServiceCookieJar final : public QNetworkCookieJar
{
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // Puts `cookie` into the jar, replacing one of the same name, domain and path, to be sent to
    // the service's origin only.
    void setServiceCookie(const QNetworkCookie &cookie);

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

private:
    // Makes `cookie`, as `url` sets it, a cookie of that host alone when the jar would take the
    // Domain it names; a Domain the jar refuses is left for it to refuse.
    void keepToHost(QNetworkCookie &cookie, const QUrl &url) const;
    bool isServiceCookie(const QNetworkCookie &cookie) const;
    // Whether `cookie` (its domain filled in as the jar does) has a service cookie's name and
    // would be sent where that one is.
    bool shadowsServiceCookie(const QNetworkCookie &cookie) const;

    QList<QNetworkCookie> m_serviceCookies; // as identified by name, domain and path
};
