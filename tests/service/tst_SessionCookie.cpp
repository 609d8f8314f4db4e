#include "QtPrinters.h"

#include "ServiceTestScope.h"
#include "TestUtil.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {
QList<QNetworkCookie> cookiesFor(const QString &url)
{
    return Network::shared()->http()->cookieJar()->cookiesForUrl(QUrl(url));
}
} // namespace

// Only a well-formed cookie for a host of the service is kept.
TEST(SessionCookie, IsSetOnlyForTheServiceHosts)
{
    const struct
    {
        const char *label;
        QString domain, path, name, value;
        bool kept;
    } cases[] = {
        {"service host", "127.0.0.1", "/", "token", "tok-1", true},
        {"another host", "evil.example", "/", "token", "tok-1", false},
        {"empty name", "127.0.0.1", "/", "", "tok-1", false},
        {"value ending the cookie", "127.0.0.1", "/", "token", "tok;path=/x", false},
        {"value with a space", "127.0.0.1", "/", "token", "tok 1", false},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        Network::setSessionCookie(c.domain, c.path, c.name, c.value);
        const QString host = c.domain == "evil.example" ? QString("http://evil.example/") : scope.base() + "/";
        EXPECT_EQ(cookiesFor(host).size(), c.kept ? 1 : 0) << c.label;
    }
}

// The shared HTTP client sends it to the service; a second one of the same name, domain and path
// replaces the first.
TEST(SessionCookie, TravelsWithTheSharedClientAndIsReplaced)
{
    ServiceTestScope scope;
    const QString host = QUrl(scope.base()).host();
    Network::setSessionCookie(host, "/", "token", "first");
    Network::setSessionCookie(host, "/", "token", "second");
    const auto cookies = cookiesFor(scope.base() + "/");
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_EQ(cookies.at(0).value(), "second");
    EXPECT_FALSE(cookies.at(0).isSecure());
    EXPECT_TRUE(cookies.at(0).isSessionCookie());

    QNetworkReply *reply = Network::shared()->http()->get(QNetworkRequest(scope.service.url("/web/list-web")));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    reply->deleteLater();
    EXPECT_EQ(scope.service.requests("/web/").value(0).header("Cookie"), "token=second");
}

// With an https service the cookie is Secure: it never goes out over plain http.
TEST(SessionCookie, IsSecureForAnHttpsService)
{
    ServiceTestScope scope;
    qputenv(ServiceAddress::environmentVariable, "https://api.orvane.test");
    Shared<Network>::reset();
    Network::setSessionCookie("api.orvane.test", "/", "token", "tok-2");
    EXPECT_TRUE(cookiesFor("http://api.orvane.test/").isEmpty());
    const auto cookies = cookiesFor("https://api.orvane.test/");
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_TRUE(cookies.at(0).isSecure());
    EXPECT_EQ(cookies.at(0).value(), "tok-2");
}
