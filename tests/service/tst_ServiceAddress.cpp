#include "QtPrinters.h"

#include "ServiceAddress.h"

#include <gtest/gtest.h>

namespace {
struct ScopedBase
{
    explicit ScopedBase(const char *value)
    {
        if (value)
            qputenv(ServiceAddress::environmentVariable, value);
        else
            qunsetenv(ServiceAddress::environmentVariable);
    }
    ~ScopedBase() { qunsetenv(ServiceAddress::environmentVariable); }
};
} // namespace

// The environment may move the whole service, but only to an address that may carry the token.
TEST(ServiceAddress, EnvironmentOverrideIsAcceptedOnlyWhenSafe)
{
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
    ScopedBase env("https://photos.example.test/svc/");
    EXPECT_EQ(ServiceAddress::defaultEndpoint(), QUrl(QStringLiteral("https://photos.example.test/svc/graphql")));
    EXPECT_EQ(ServiceAddress::configurationUrl(), QUrl(QStringLiteral("https://photos.example.test/svc/api/endpoint")));
    EXPECT_EQ(ServiceAddress::defaultFeedUrl(), QUrl(QStringLiteral("https://photos.example.test/svc/updates/appcast.xml")));
    QUrlQuery from;
    from.addQueryItem(QStringLiteral("from"), QStringLiteral("dev 1"));
    EXPECT_EQ(ServiceAddress::siteLink(QStringLiteral("shareapp"), from).toString(),
              QStringLiteral("https://photos.example.test/svc/go/shareapp?from=dev 1"));
    EXPECT_EQ(ServiceAddress::siteLink(QStringLiteral("home")), QUrl(QStringLiteral("https://photos.example.test/svc/go/home")));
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
        EXPECT_FALSE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("https://photos.example.test.evil.test/"))));
    }
    ScopedBase env("http://127.0.0.1:4000");
    EXPECT_FALSE(ServiceAddress::isSecure());
    EXPECT_TRUE(ServiceAddress::isServiceUrl(QUrl(QStringLiteral("http://127.0.0.1:4000/web/app"))));
}

TEST(ServiceAddress, ServicePagesAreTheBasesOriginNotAnotherPortOfItsHost)
{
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

// Addresses the service hands out: https anywhere; plain http only on the origin of the base the
// user set, never to another loopback server.
TEST(ServiceAddress, ServiceProvidedAddressesNeedHttpsOffTheChosenBase)
{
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
