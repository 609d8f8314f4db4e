/*
 * Checks how ServiceAddress derives every service address from a base read from an environment
 * variable. It also checks which page and cookie origins may receive the token, and which
 * addresses handed out by the service are accepted. ScopedBase sets or unsets a variable for one
 * scope, and each case changes the variable before calling ServiceAddress again, so results follow
 * the variable at the time of the call. An origin is scheme, host and port; an omitted default
 * port equals an explicit one, and hosts compare without regard to letter case.
 */
#include "QtPrinters.h"

#include "ServiceAddress.h"

#include <gtest/gtest.h>

namespace {
// Sets the variable to value, or unsets it when value is null; on destruction it unsets the
// variable rather than restoring what was there, so nested scopes for the same variable leave it
// unset.
struct ScopedBase
{
    explicit ScopedBase(const char *value, const char *variable = ServiceAddress::environmentVariable)
        : m_variable(variable)
    {
        if (value)
            qputenv(variable, value);
        else
            qunsetenv(variable);
    }
    ~ScopedBase() { qunsetenv(m_variable); }
    const char *m_variable;
};
} // namespace

// The environment may move the whole service, but only to an address that may carry the token.
TEST(ServiceAddress, EnvironmentOverrideIsAcceptedOnlyWhenSafe)
{
    // The base compiled in through ORVANE_SERVICE_URL, which every refused override falls back to.
    const QUrl builtIn(QStringLiteral(ORVANE_SERVICE_URL));
    const struct
    {
        const char *value;
        QUrl base;
    } cases[] = {
        {nullptr, builtIn},
        {"", builtIn},
        {"https://photos.example.test", QUrl(QStringLiteral("https://photos.example.test"))},
        {"http://127.0.0.1:8080", QUrl(QStringLiteral("http://127.0.0.1:8080"))},
        {"http://localhost:9", QUrl(QStringLiteral("http://localhost:9"))},
        {"http://[::1]:9", QUrl(QStringLiteral("http://[::1]:9"))},
        {"http://photos.example.test", builtIn},
        {"http://127.0.0.1.example.test", builtIn},
        {"ftp://127.0.0.1", builtIn},
        {"/relative/path", builtIn},
        {"https://", builtIn},
        {"https://bad host", builtIn},
    };
    for (const auto &c : cases) {
        ScopedBase env(c.value);
        EXPECT_EQ(ServiceAddress::base(), c.base) << (c.value ? c.value : "(unset)");
    }
}

TEST(ServiceAddress, EveryAddressDerivesFromTheBase)
{
    // The base ends in a slash and carries the /svc path, so each derived address must append
    // below /svc without doubling the slash.
    ScopedBase env("https://photos.example.test/svc/");
    EXPECT_EQ(ServiceAddress::defaultEndpoint(), QUrl(QStringLiteral("https://photos.example.test/svc/graphql")));
    EXPECT_EQ(ServiceAddress::configurationUrl(), QUrl(QStringLiteral("https://photos.example.test/svc/api/endpoint")));
    EXPECT_EQ(ServiceAddress::defaultFeedUrl(), QUrl(QStringLiteral("https://photos.example.test/svc/updates/appcast.xml")));
    QUrlQuery from;
    from.addQueryItem(QStringLiteral("from"), QStringLiteral("dev 1"));
    // toString shows the query value with its space decoded.
    EXPECT_EQ(ServiceAddress::siteLink(QStringLiteral("shareapp"), from).toString(),
              QStringLiteral("https://photos.example.test/svc/go/shareapp?from=dev 1"));
    EXPECT_EQ(ServiceAddress::siteLink(QStringLiteral("home")), QUrl(QStringLiteral("https://photos.example.test/svc/go/home")));
    // No image address is set here, so the image host is the API host and the list has one entry.
    EXPECT_EQ(ServiceAddress::cookieHosts(), QStringList{QStringLiteral("photos.example.test")});
    EXPECT_TRUE(ServiceAddress::isSecure());
}

// The pages that may receive the token: the base's own origin (scheme, host and port) only.
TEST(ServiceAddress, ServicePagesAreTheServiceHostsOverAcceptableSchemes)
{
    {
        ScopedBase env("https://photos.example.test");
        EXPECT_TRUE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("https://photos.example.test/web/app"))));
        EXPECT_FALSE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("http://photos.example.test/web/app"))));
        EXPECT_FALSE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("https://evil.example.test/web/app"))));
        // A host that only begins with the service host is a different origin.
        EXPECT_FALSE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("https://photos.example.test.evil.test/"))));
    }
    ScopedBase env("http://127.0.0.1:4000");
    EXPECT_FALSE(ServiceAddress::isSecure());
    EXPECT_TRUE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("http://127.0.0.1:4000/web/app"))));
}

TEST(ServiceAddress, ServicePagesAreTheBasesOriginNotAnotherPortOfItsHost)
{
    // Reading the cases: an explicit default port (443 for https, 80 for http) matches an omitted
    // one, and upper-case host letters match, but any other port or scheme is refused.
    const struct
    {
        const char *base;
        const char *page;
        bool service;
    } cases[] = {
        {"https://photos.example.test", "https://photos.example.test:443/web/app", true},
        {"https://photos.example.test", "https://PHOTOS.example.test/web/app", true},
        {"https://photos.example.test", "https://photos.example.test:8443/web/app", false},
        {"https://photos.example.test:8443", "https://photos.example.test/web/app", false},
        {"https://photos.example.test:8443", "https://photos.example.test:8443/web/app", true},
        {"http://127.0.0.1:4000", "http://127.0.0.1:4001/web/app", false},
        {"http://127.0.0.1:4000", "http://127.0.0.1/web/app", false},
        {"http://127.0.0.1:4000", "https://127.0.0.1:4000/web/app", false},
        {"http://localhost", "http://localhost:80/web/app", true},
    };
    for (const auto &c : cases) {
        ScopedBase env(c.base);
        EXPECT_EQ(ServiceAddress::isServiceUrl(QUrl(QString::fromLatin1(c.page))), c.service) << c.base << " " << c.page;
    }
}

// The "token" cookie goes to the API host and to the image host, and only to their origins; an
// image server on the service's own host makes one cookie host.
TEST(ServiceAddress, CookieHostsAreTheApiAndImageHosts)
{
    // The build's own image server (by default the service's host).
    const QString builtInImageHost = [] {
        ScopedBase none(nullptr);
        return ServiceAddress::imageHost();
    }();
    // With both built in, the two hosts may be the same, which the loop below collapses; an image
    // address on the API host that differs only in letter case and port gives the API host, and a
    // plain-http image address off loopback is refused and also falls back to the API host.
    const struct
    {
        const char *base, *images;
        QString imageHost;
        QStringList hosts;
    } cases[] = {
        {nullptr, nullptr, builtInImageHost,
         QStringList{QUrl(QStringLiteral(ORVANE_SERVICE_URL)).host(), builtInImageHost}},
        {"https://api.example.test", nullptr, u"api.example.test"_qs, {u"api.example.test"_qs}},
        {"https://api.example.test", "https://images.example.test/p", u"images.example.test"_qs,
         {u"api.example.test"_qs, u"images.example.test"_qs}},
        {"https://api.example.test", "https://API.example.test:8443", u"api.example.test"_qs, {u"api.example.test"_qs}},
        {"https://api.example.test", "http://images.example.test", u"api.example.test"_qs, {u"api.example.test"_qs}},
        {"http://127.0.0.1:4000", "http://127.0.0.1:4001", u"127.0.0.1"_qs, {u"127.0.0.1"_qs}},
    };
    for (const auto &c : cases) {
        ScopedBase base(c.base);
        ScopedBase images(c.images, ServiceAddress::imageEnvironmentVariable);
        SCOPED_TRACE(std::string(c.base ? c.base : "(built in)") + " " + (c.images ? c.images : "(built in)"));
        EXPECT_EQ(ServiceAddress::imageHost(), c.imageHost);
        // Builds the expected list in order, dropping a host that repeats an earlier one
        // regardless of letter case.
        QStringList unique;
        for (const QString &host : c.hosts) {
            if (!unique.contains(host, Qt::CaseInsensitive))
                unique << host;
        }
        EXPECT_EQ(ServiceAddress::cookieHosts(), unique);
    }

    // From here both variables hold the https API and image bases for the origin checks.
    ScopedBase base("https://api.example.test");
    ScopedBase images("https://images.example.test", ServiceAddress::imageEnvironmentVariable);
    const struct
    {
        const char *url;
        bool origin;
    } origins[] = {
        {"https://api.example.test/graphql", true},
        {"https://images.example.test/p/1.heic", true},
        {"https://images.example.test:8443/p/1.heic", false},
        {"http://images.example.test/p/1.heic", false},
        {"https://cdn.example.test/p/1.heic", false},
    };
    // Only the exact https origins of the two hosts count; a different port, plain http or another
    // host does not.
    for (const auto &o : origins)
        EXPECT_EQ(ServiceAddress::isCookieOrigin(QUrl(QString::fromLatin1(o.url))), o.origin) << o.url;
    EXPECT_FALSE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("https://images.example.test/web/app"))))
        << "pages get the token from the service's origin only";

    // A loopback image server the user set may be plain http, as the service's base may.
    ScopedBase loopback("http://127.0.0.1:4000");
    // These scopes set both variables again over the earlier ones, and their destructors unset
    // them at the end.
    ScopedBase loopbackImages("http://127.0.0.1:4001", ServiceAddress::imageEnvironmentVariable);
    EXPECT_TRUE(ServiceAddress::isAcceptableFromService(QStringLiteral("http://127.0.0.1:4001/p/1.heic")));
    EXPECT_TRUE(ServiceAddress::isCookieOrigin(QUrl(QStringLiteral("http://127.0.0.1:4001/p/1.heic"))));
    // Port 4002 is neither the base's origin nor the image server's, so plain http to it is
    // refused.
    EXPECT_FALSE(ServiceAddress::isAcceptableFromService(QStringLiteral("http://127.0.0.1:4002/p/1.heic")));
}

// Addresses the service hands out: https anywhere; plain http only on the origin of the base the
// user set, never to another loopback server.
TEST(ServiceAddress, ServiceProvidedAddressesNeedHttpsOffTheChosenBase)
{
    // Reading the cases: the scheme compares regardless of case; over http only the exact origin
    // of a loopback base is accepted, so another port, another loopback address or another name
    // for the same machine is refused. With an https base no http address is accepted, loopback or
    // not, while https is accepted for any host. A relative or empty address is refused.
    const struct
    {
        const char *base;
        const char *url;
        bool accepted;
    } cases[] = {
        {"http://127.0.0.1:4000", "http://127.0.0.1:4000/v2/graphql", true},
        {"http://127.0.0.1:4000", "HTTP://127.0.0.1:4000/feed.xml", true},
        {"http://127.0.0.1:4000", "https://api.example.test/graphql", true},
        {"http://127.0.0.1:4000", "http://127.0.0.1:4001/graphql", false},
        {"http://127.0.0.1:4000", "http://127.0.0.2:4000/graphql", false},
        {"http://127.0.0.1:4000", "http://localhost:4000/graphql", false},
        {"http://127.0.0.1:4000", "http://[::1]:4000/graphql", false},
        {"http://localhost", "http://localhost:80/feed.xml", true},
        {"https://photos.example.test", "http://127.0.0.1/graphql", false},
        {"https://photos.example.test", "http://localhost/graphql", false},
        {"https://photos.example.test", "http://photos.example.test/graphql", false},
        {"https://photos.example.test", "https://cdn.example.test/feed.xml", true},
        {"https://photos.example.test", "/graphql", false},
        {"https://photos.example.test", "", false},
    };
    for (const auto &c : cases) {
        ScopedBase env(c.base);
        EXPECT_EQ(ServiceAddress::isAcceptableFromService(QString::fromLatin1(c.url)), c.accepted)
            << c.base << " " << c.url;
    }
}
