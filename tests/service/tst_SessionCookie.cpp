#include "QtPrinters.h"

#include "ServiceTestScope.h"
#include "TestUtil.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QScopeGuard>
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
        {"service host", QStringLiteral("127.0.0.1"), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-1"), true},
        {"another host", QStringLiteral("evil.example"), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-1"), false},
        {"empty name", QStringLiteral("127.0.0.1"), QStringLiteral("/"), QStringLiteral(""), QStringLiteral("tok-1"), false},
        {"value ending the cookie", QStringLiteral("127.0.0.1"), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok;path=/x"), false},
        {"value with a space", QStringLiteral("127.0.0.1"), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok 1"), false},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        Network::setSessionCookie(c.domain, c.path, c.name, c.value);
        const QString host = c.domain == QStringLiteral("evil.example") ? QStringLiteral("http://evil.example/") : scope.base() + u"/";
        EXPECT_EQ(cookiesFor(host).size(), c.kept ? 1 : 0) << c.label;
    }
}

// The shared HTTP client sends it to the service; a second one of the same name, domain and path
// replaces the first.
TEST(SessionCookie, TravelsWithTheSharedClientAndIsReplaced)
{
    ServiceTestScope scope;
    const QString host = QUrl(scope.base()).host();
    Network::setSessionCookie(host, QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("first"));
    Network::setSessionCookie(host, QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("second"));
    const auto cookies = cookiesFor(scope.base() + u"/");
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_EQ(cookies.at(0).value(), "second");
    EXPECT_FALSE(cookies.at(0).isSecure());
    EXPECT_TRUE(cookies.at(0).isSessionCookie());

    QNetworkReply *reply = Network::shared()->http()->get(QNetworkRequest(scope.service.url(QStringLiteral("/web/list-web"))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    reply->deleteLater();
    EXPECT_EQ(scope.service.requests(QStringLiteral("/web/")).value(0).header("Cookie"), "token=second");
}

// With an https service the cookie is Secure: it never goes out over plain http.
TEST(SessionCookie, IsSecureForAnHttpsService)
{
    ServiceTestScope scope;
    qputenv(ServiceAddress::environmentVariable, "https://api.orvane.test");
    Shared<Network>::reset();
    Network::setSessionCookie(QStringLiteral("api.orvane.test"), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-2"));
    EXPECT_TRUE(cookiesFor(QStringLiteral("http://api.orvane.test/")).isEmpty());
    const auto cookies = cookiesFor(QStringLiteral("https://api.orvane.test/"));
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_TRUE(cookies.at(0).isSecure());
    EXPECT_EQ(cookies.at(0).value(), "tok-2");
}

// Cookies know hosts, not ports: the token goes to the service's origin only (its scheme, host and
// port), not to another port of the same host, whatever is asked there through the shared client.
TEST(SessionCookie, GoesToTheServiceOriginOnly)
{
    ServiceTestScope scope;
    FixtureService otherPort;
    ASSERT_TRUE(otherPort.start());
    ASSERT_EQ(otherPort.baseUrl().host(), QUrl(scope.base()).host());
    ASSERT_NE(otherPort.baseUrl().port(), QUrl(scope.base()).port());
    Network::setSessionCookie(QUrl(scope.base()).host(), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-3"));

    const auto cookieSentTo = [](FixtureService &service) {
        QNetworkReply *reply = Network::shared()->http()->get(QNetworkRequest(service.url(QStringLiteral("/web/list-web"))));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        reply->deleteLater();
        const auto requests = service.requests(QStringLiteral("/web/"));
        return requests.isEmpty() ? QByteArray("(no request)") : requests.last().header("Cookie");
    };
    EXPECT_EQ(cookieSentTo(otherPort), QByteArray()) << "another port of the service's host";
    EXPECT_EQ(cookieSentTo(scope.service), "token=tok-3") << "the service itself";
    EXPECT_TRUE(cookiesFor(otherPort.baseUrl().toString() + u"/").isEmpty());
    EXPECT_TRUE(cookiesFor(u"https://" + QUrl(scope.base()).host() + u"/").isEmpty()) << "another scheme";
}

// Another origin of the service's host (another port here) cannot put a cookie of the token's
// name where the service would get it, in any form of Set-Cookie: the service still receives the
// one token the program set. Its other cookies are kept as any jar keeps them.
TEST(SessionCookie, AnotherOriginCannotReplaceIt)
{
    ServiceTestScope scope;
    FixtureService otherPort;
    ASSERT_TRUE(otherPort.start());
    const QString host = QUrl(scope.base()).host();
    ASSERT_EQ(otherPort.baseUrl().host(), host);
    const QByteArray setCookies[] = {
        "token=forged; Path=/",
        "token=forged; Path=/; Domain=" + host.toUtf8(),
        "token=forged; Path=/; Domain=." + host.toUtf8(),
        "token=forged",
        "token=forged; Path=/web",
    };
    otherPort.addRoute("GET", QStringLiteral("/set/"), [&](const FixtureRequest &request) {
        FixtureResponse response = FixtureResponse::text(200, "text/plain", "set\n");
        response.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", setCookies[request.path().section(u'/', -1).toInt()]));
        response.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "visit=1; Path=/"));
        return response;
    });
    Network::setSessionCookie(host, QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-4"));
    const auto get = [](const QUrl &url) {
        QNetworkReply *reply = Network::shared()->http()->get(QNetworkRequest(url));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        reply->deleteLater();
    };
    for (int i = 0; i < int(std::size(setCookies)); ++i) {
        SCOPED_TRACE(setCookies[i].toStdString());
        get(otherPort.url(QStringLiteral("/set/%1").arg(i)));
        get(scope.service.url(QStringLiteral("/web/list-web")));
        const auto requests = scope.service.requests(QStringLiteral("/web/"));
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.last().header("Cookie"), "token=tok-4; visit=1");
    }
}

// The token goes to the service's image server too: a cookie for each of the two hosts, each sent
// to its own origin only; an image server on another port of the service's host shares the one
// cookie, and its picture downloads carry it.
TEST(SessionCookie, GoesToTheImageServerToo)
{
    const auto unset = qScopeGuard([] { qunsetenv(ServiceAddress::imageEnvironmentVariable); });
    {
        ServiceTestScope scope;
        qputenv(ServiceAddress::environmentVariable, "https://api.orvane.test");
        qputenv(ServiceAddress::imageEnvironmentVariable, "https://images.orvane.test");
        Shared<Network>::reset();
        ASSERT_EQ(ServiceAddress::cookieHosts(), (QStringList{QStringLiteral("api.orvane.test"), QStringLiteral("images.orvane.test")}));
        for (const QString &host : ServiceAddress::cookieHosts())
            Network::setSessionCookie(host, QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-5"));
        for (const char *url : {"https://api.orvane.test/graphql", "https://images.orvane.test/p/1.heic"}) {
            const auto cookies = cookiesFor(QString::fromLatin1(url));
            ASSERT_EQ(cookies.size(), 1) << url;
            EXPECT_EQ(cookies.at(0).value(), "tok-5") << url;
            EXPECT_TRUE(cookies.at(0).isSecure()) << url;
        }
        EXPECT_TRUE(cookiesFor(QStringLiteral("https://images.orvane.test:8443/p/1.heic")).isEmpty());
        EXPECT_TRUE(cookiesFor(QStringLiteral("https://cdn.orvane.test/p/1.heic")).isEmpty());
    }

    ServiceTestScope scope;
    FixtureService images;
    ASSERT_TRUE(images.start());
    qputenv(ServiceAddress::imageEnvironmentVariable, images.baseUrl().toString().toUtf8());
    Shared<Network>::reset();
    EXPECT_EQ(ServiceAddress::cookieHosts(), QStringList{QUrl(scope.base()).host()}) << "one host, one cookie";
    Network::setSessionCookie(QUrl(scope.base()).host(), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-6"));
    QNetworkReply *reply = Network::shared()->http()->get(QNetworkRequest(images.url(QStringLiteral("/web/list-web"))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    reply->deleteLater();
    EXPECT_EQ(images.requests(QStringLiteral("/web/")).value(0).header("Cookie"), "token=tok-6");
}

// A cookie the image server sets stays its own: whatever Domain it names, it goes to the image
// host alone, never to the API host beside it under the same parent domain (nor to a host under
// the image host's), and a Domain that is not the image host's is refused as any jar refuses it.
// The API host's cookies keep the reach their Domain gives them.
TEST(SessionCookie, TheImageServersCookiesStayWithItsHost)
{
    const auto unset = qScopeGuard([] { qunsetenv(ServiceAddress::imageEnvironmentVariable); });
    ServiceTestScope scope;
    qputenv(ServiceAddress::environmentVariable, "https://api.orvane.test");
    qputenv(ServiceAddress::imageEnvironmentVariable, "https://images.orvane.test");
    const QString api = QStringLiteral("https://api.orvane.test/graphql");
    const QString images = QStringLiteral("https://images.orvane.test/p/1.heic");
    const QString under = QStringLiteral("https://eu.images.orvane.test/p/1.heic");
    const QString beside = QStringLiteral("https://cdn.orvane.test/p/1.heic");
    const QString underBeside = QStringLiteral("https://eu.cdn.orvane.test/p/1.heic");
    const struct
    {
        const char *setCookie;
        QString from;
        QStringList reaches; // of api, images, under, beside, underBeside
    } cases[] = {
        {"visit=1; Path=/", images, {images}},
        {"visit=1; Path=/; Domain=orvane.test", images, {images}},
        {"visit=1; Path=/; Domain=.orvane.test", images, {images}},
        {"visit=1; Path=/; Domain=images.orvane.test", images, {images}},
        {"visit=1; Path=/; Domain=.images.orvane.test", images, {images}},
        {"visit=1; Path=/; Domain=elsewhere.test", images, {}},
        {"visit=1; Path=/; Domain=api.orvane.test", images, {}},
        {"token=forged; Path=/; Domain=.orvane.test", images, {images}},
        {"visit=1; Path=/", beside, {beside}},
        {"visit=1; Path=/; Domain=.orvane.test", beside, {beside}},
        {"visit=1; Path=/", api, {api}},
        {"visit=1; Path=/; Domain=.orvane.test", api, {api, images, under, beside, underBeside}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.setCookie) + " from " + c.from.toStdString());
        Shared<Network>::reset();
        QNetworkCookieJar *jar = Network::shared()->http()->cookieJar();
        Network::setSessionCookie(QStringLiteral("api.orvane.test"), QStringLiteral("/"), QStringLiteral("token"), QStringLiteral("tok-7"));
        jar->setCookiesFromUrl(QNetworkCookie::parseCookies(c.setCookie), QUrl(c.from));
        for (const QString &url : {api, images, under, beside, underBeside}) {
            QByteArrayList sent;
            for (const QNetworkCookie &cookie : jar->cookiesForUrl(QUrl(url)))
                sent << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
            const QByteArray set = c.setCookie;
            const QByteArray own = set.left(set.indexOf(';'));
            QByteArrayList expected;
            if (url == api)
                expected << "token=tok-7";
            if (c.reaches.contains(url))
                expected << own;
            EXPECT_EQ(sent, expected) << url.toStdString();
        }
    }
}
