/*
 * Drives Network::fetchEndpoint against scripted answers at /api/endpoint. It checks the flag
 * carried by endpointFetched, the endpoint and client list, the stored feed address and the
 * configuration request itself. A move to a new endpoint adds a second GraphQLClient after the
 * original one rather than replacing it. The second test feeds a reset connection, an oversized
 * body and an endless body, and checks that the stored preferences stay null.
 */
#include "QtPrinters.h"

#include "ServiceTestScope.h"
#include "TestUtil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// The configuration answer moves the endpoint and the feed only when it is a 2xx JSON answer
// whose members all have the right types, and only to addresses that may carry the token.
TEST(ServerConfiguration, FetchTable)
{
    // Expected results: the endpoint is either the default /graphql or the moved /v2/graphql under
    // the scope's base, and the feed is either the default /updates/appcast.xml or the stored
    // /feed.xml.
    enum Endpoint { Unchanged, Moved };
    enum Feed { Default, Stored };
    const struct
    {
        const char *label;
        int status;
        const char *contentType;
        const char *body; // "BASE" stands for the fixture's address
        // The flag endpointFetched carries; a well-formed answer is accepted even when its
        // addresses are refused one by one, as in the http cases, and an empty url does not stop a
        // good feedurl from being stored.
        bool accepted;
        Endpoint endpoint;
        Feed feed;
    } cases[] = {
        {"data null", 200, "application/json", R"({"data":null})", true, Unchanged, Default},
        {"empty object", 200, "application/json", "{}", true, Unchanged, Default},
        {"url only", 200, "application/json", R"({"data":{"url":"BASE/v2/graphql"}})", true, Moved, Default},
        {"feedurl only", 200, "application/json", R"({"data":{"feedurl":"BASE/feed.xml"}})", true, Unchanged, Stored},
        {"url and feedurl", 200, "application/json", R"({"data":{"url":"BASE/v2/graphql","feedurl":"BASE/feed.xml"}})",
         true, Moved, Stored},
        {"url equal to the stored one", 200, "application/json", R"({"data":{"url":"BASE/graphql"}})", true, Unchanged,
         Default},
        {"status 503", 503, "application/json", R"({"data":{"url":"BASE/v2/graphql","feedurl":"BASE/feed.xml"}})",
         false, Unchanged, Default},
        {"typed as HTML", 200, "text/html", R"({"data":{"url":"BASE/v2/graphql","feedurl":"BASE/feed.xml"}})", false,
         Unchanged, Default},
        {"charset parameter", 200, "application/json; charset=utf-8",
         R"({"data":{"url":"BASE/v2/graphql","feedurl":"BASE/feed.xml"}})", true, Moved, Stored},
        {"url as a number", 200, "application/json", R"({"data":{"url":42,"feedurl":"BASE/feed.xml"}})", false,
         Unchanged, Default},
        {"data as a list", 200, "application/json", R"({"data":[]})", false, Unchanged, Default},
        {"bad JSON", 200, "application/json", R"({"data":{"url":)", false, Unchanged, Default},
        {"http addresses refused", 200, "application/json",
         R"({"data":{"url":"http://photos.example.test/graphql","feedurl":"http://photos.example.test/feed.xml"}})",
         true, Unchanged, Default},
        {"clear text to another loopback server refused", 200, "application/json",
         R"({"data":{"url":"http://127.0.0.1:1/graphql","feedurl":"http://localhost/feed.xml"}})", true, Unchanged,
         Default},
        {"empty url, good feed", 200, "application/json", R"({"data":{"url":"","feedurl":"BASE/feed.xml"}})", true,
         Unchanged, Stored},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        // A token is stored so that the header check below shows the configuration GET goes out
        // without an authorization header even when a token is available.
        scope.preferences().setDeviceToken(QStringLiteral("secret"));
        // Every BASE is replaced, so the addresses an answer may accept sit on the scope's own
        // origin.
        const QString body = QString::fromUtf8(c.body).replace(QStringLiteral("BASE"), scope.base());
        scope.service.script(QStringLiteral("/api/endpoint"), FixtureFault::answer(c.status, c.contentType, body.toUtf8()));
        Network *network = Network::shared();
        // Kept to show that the original client stays first in clients() whether or not the
        // endpoint moved.
        GraphQLClient *before = network->client();

        QSignalSpy fetched(network, &Network::endpointFetched);
        network->fetchEndpoint();
        ASSERT_TRUE(waitUntil([&] { return fetched.size() == 1; })) << c.label;

        EXPECT_EQ(fetched.at(0).at(0).toBool(), c.accepted) << c.label;
        const QString endpoint = scope.base() + (c.endpoint == Moved ? u"/v2/graphql" : u"/graphql");
        EXPECT_EQ(network->endpoint(), endpoint) << c.label;
        EXPECT_EQ(network->client()->endpoint(), QUrl(endpoint)) << c.label;
        // An answer naming the endpoint already in use ("url equal to the stored one") adds no
        // client, so only a real move makes two.
        EXPECT_EQ(network->clients().size(), c.endpoint == Moved ? 2 : 1) << c.label;
        EXPECT_EQ(network->clients().constFirst(), before) << c.label;
        EXPECT_EQ(network->feedurl(),
                  scope.base() + (c.feed == Stored ? u"/feed.xml" : u"/updates/appcast.xml"))
            << c.label;

        // value(0) avoids an out-of-range read if no request was recorded.
        const FixtureRequest request = scope.service.requests(QStringLiteral("/api/endpoint")).value(0);
        EXPECT_EQ(request.method, "GET") << c.label;
        EXPECT_FALSE(request.hasHeader("authorization")) << c.label;
    }
}

// A service that is down, or a configuration longer than any the service sends (announced or
// endless), changes nothing.
TEST(ServerConfiguration, ServiceDownChangesNothing)
{
    // Down resets the connection, Overlong sends a complete JSON object padded past 100 KiB, and
    // Endless never finishes its body.
    enum Kind { Down, Overlong, Endless };
    for (const Kind kind : {Down, Overlong, Endless}) {
        SCOPED_TRACE(int(kind));
        ServiceTestScope scope;
        // The start already names a valid url and feedurl, so only the length of what follows can
        // cause the refusal.
        const QByteArray start = QStringLiteral(R"({"data":{"url":"%1/v2/graphql","feedurl":"%1/feed.xml","pad":")")
                                     .arg(scope.base())
                                     .toUtf8();
        scope.service.script(QStringLiteral("/api/endpoint"),
                             kind == Down       ? FixtureFault::reset()
                             : kind == Endless ? FixtureFault::endless("application/json", start)
                                               : FixtureFault::answer(200, "application/json",
                                                                      start + QByteArray(100 * 1024, 'x') + "\"}}"));
        QSignalSpy fetched(Network::shared(), &Network::endpointFetched);
        Network::shared()->fetchEndpoint();
        // Even the endless body must end in exactly one endpointFetched, so the fetch has to give
        // up on its own.
        ASSERT_TRUE(waitUntil([&] { return fetched.size() == 1; }));
        EXPECT_FALSE(fetched.at(0).at(0).toBool());
        // Both preferences staying null means nothing from a partial or oversized answer was
        // stored.
        EXPECT_TRUE(scope.preferences().apiEndpoint().isNull());
        EXPECT_TRUE(scope.preferences().apiUpdateFeedUrl().isNull());
    }
}
