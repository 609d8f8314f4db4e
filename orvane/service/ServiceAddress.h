#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

// Every address of the photo service derives from one base address: the build-time default
// (ORVANE_SERVICE_URL) unless the environment variable ORVANE_SERVICE_URL names an acceptable one
// (tests and the demo point the whole application at the fixture service that way). The
// service's pictures come from its image server, whose base is set the same way with
// ORVANE_IMAGE_URL; by default it is the service's own base.
namespace ServiceAddress {

inline constexpr char environmentVariable[] = "ORVANE_SERVICE_URL";
inline constexpr char imageEnvironmentVariable[] = "ORVANE_IMAGE_URL";

// True for an absolute https address with a host, or an http address whose host is a loopback
// host. Only such addresses may receive the device token: anything else could carry it in clear
// or, being relative, break every later request.
bool isAcceptable(const QUrl &url);
// The same for a text; false when the text does not form a URL at all.
bool isAcceptable(const QString &text);
// For an address the service hands out (its endpoint, its update feed): https only, unless the
// address lies on the origin of a base address the user set (the service's or its image
// server's), which may be plain http to a loopback host. A service can thus never move the token
// to a clear-text address of its choice.
bool isAcceptableFromService(const QUrl &url);
bool isAcceptableFromService(const QString &text);

QUrl base();
QUrl defaultEndpoint();   // base + "/graphql"
QUrl configurationUrl();  // base + "/api/endpoint"
QUrl defaultFeedUrl();    // base + "/updates/appcast.xml"
// A page of the product site: base + "/go/" + name, with the query, e.g. siteLink("home").
QUrl siteLink(const QString &name, const QUrlQuery &query = {});

// The image server's base: the environment's ORVANE_IMAGE_URL when acceptable; else, when the
// environment moved the service, the service's base (its images go with it); else the build-time
// ORVANE_IMAGE_URL, or the service's base when that is empty.
QUrl imageBase();
// The service's API host (that of the endpoint and configuration addresses) and its image host.
QString apiHost();
QString imageHost();

// The hosts that receive the "token" cookie: the API host and the image host, one host once.
QStringList cookieHosts();
// Whether the "token" cookie is marked Secure (an https service).
bool isSecure();
// Whether the "token" cookie of a host goes to `url`: the origin of the service's base or of its
// image server (scheme, host and port; not another port or scheme of those hosts).
bool isCookieOrigin(const QUrl &url);
// Whether a page belongs to the service: the origin of the base (its scheme, host and port; not
// another port of that host), over an acceptable scheme. Only such a page may receive the device
// token.
bool isServiceUrl(const QUrl &url);

} // namespace ServiceAddress
