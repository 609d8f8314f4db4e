#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The shared HTTP client's cookie jar. The cookies the program sets for the service (the device
// token) go to the service's origin only (ServiceAddress::isServiceUrl: its scheme, host and
// port): a cookie names a host but no port or scheme, and would otherwise reach every port of the
// service's host. Other cookies behave as in any jar.
class ServiceCookieJar final : public QNetworkCookieJar
{
    Q_OBJECT
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // Puts `cookie` into the jar, replacing one of the same name, domain and path, to be sent to
    // the service's origin only.
    void setServiceCookie(const QNetworkCookie &cookie);

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;

private:
    bool isServiceCookie(const QNetworkCookie &cookie) const;

    QList<QNetworkCookie> m_serviceCookies; // as identified by name, domain and path
};
