/*
 * Tests how Network and GraphQLClient talk to the fixture service: the headers of each request,
 * how requests wait for the keyring's device token at launch, which endpoint and feed addresses
 * are kept, how replaced clients and time-outs end, how requests queue, cancel and retry, and how
 * bad answers reach the handler. Each case builds a fresh ServiceTestScope, whose service records
 * requests and can be scripted to fail or hold answers. ScopedFakeTime makes the scheduler's clock
 * move only when a test advances it. Results gathers what a handler receives, and waitUntil waits
 * for a condition to hold.
 */
#include "QtPrinters.h"

#include "CustomInterceptor.h"
#include "FakeScheduler.h"
#include "FakeSecretStore.h"
#include "FixtureData.h"
#include "ListsQuery.h"
#include "PhotosQuery.h"
#include "ServiceTestScope.h"
#include "TestUtil.h"

#include <QNetworkReply>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Collects the results handed to a handler.
template <typename Data>
struct Results
{
    // Every result in the order it arrived, so a handler that ran twice shows as an extra entry,
    // which several tests check against.
    QList<GraphQLResult<Data>> all;
    auto handler()
    {
        // The lambda captures this, so the Results must outlive every request that may still call
        // the handler; each test keeps it alive until its last check.
        return [this](const GraphQLResult<Data> &result) { all.append(result); };
    }
    // Returns false if waitUntil gives up before any result has arrived, which lets callers wrap
    // it in ASSERT_TRUE.
    bool waitForOne() { return waitUntil([this] { return !all.isEmpty(); }); }
};

} // namespace

TEST(Network, ClientVersionIsTheShortestTextWithAFraction)
{
    const struct
    {
        double build;
        const char *text;
    } cases[] = {{123, "123.0"}, {456, "456.0"}, {123.5, "123.5"}, {-1, "-1.0"}, {0.1, "0.1"}, {1e16, "1e+16"}};
    for (const auto &c : cases)
        EXPECT_EQ(CustomInterceptor::clientVersion(c.build), QByteArray(c.text)) << c.build;
}

// Every request carries the device's headers as they are when it is sent.
TEST(Network, HeadersOfEveryRequest)
{
    const struct
    {
        const char *label;
        std::optional<QString> token;
        std::optional<QString> deviceId;
        double build;
        const char *authorization; // nullptr: no header
        const char *did;
        const char *clientVersion;
    } cases[] = {
        {"no token", std::nullopt, QStringLiteral("dev-1"), 123, nullptr, "dev-1", "123.0"},
        {"empty token", QStringLiteral(""), QStringLiteral("dev-1"), 123, "Bearer ", "dev-1", "123.0"},
        {"token", QStringLiteral("tok-9"), QStringLiteral("dev-1"), 456, "Bearer tok-9", "dev-1", "456.0"},
        {"no device identifier", QStringLiteral("tok-9"), std::nullopt, 123.5, "Bearer tok-9", nullptr, "123.5"},
    };
    // A new scope for each case, so one case's token, device identifier or language cannot carry
    // over to the next.
    for (const auto &c : cases) {
        ServiceTestScope scope;
        scope.preferences().setCurrentLanguage(QStringLiteral("fr"));
        if (c.token)
            scope.preferences().setDeviceToken(*c.token);
        if (c.deviceId)
            scope.preferences().setDeviceId(*c.deviceId);
        // The build number lives on the shared Env rather than in the preferences, and the
        // client-version header is derived from it.
        Env::shared()->appBuildNumber = c.build;

        Results<ListsQuery::Data> results;
        Network::send(ListsQuery(), results.handler());
        ASSERT_TRUE(results.waitForOne()) << c.label;

        // value(0) returns a default FixtureRequest when nothing was recorded, so a missing
        // request fails the checks below instead of crashing.
        const FixtureRequest request = scope.service.requests().value(0);
        EXPECT_EQ(request.method, "POST") << c.label;
        EXPECT_EQ(request.path(), QStringLiteral("/graphql")) << c.label;
        EXPECT_EQ(request.body, ListsQuery().requestBody()) << c.label;
        EXPECT_EQ(request.header("Content-Type"), "application/json") << c.label;
        // header() of an absent header compares equal to an empty QByteArray, which is how the
        // null cases are checked.
        EXPECT_EQ(request.header("authorization"), c.authorization ? QByteArray(c.authorization) : QByteArray())
            << c.label;
        EXPECT_EQ(request.header("did"), c.did ? QByteArray(c.did) : QByteArray()) << c.label;
        EXPECT_EQ(request.header("client-version"), QByteArray(c.clientVersion)) << c.label;
        EXPECT_EQ(request.header("locale"), "fr") << c.label;
        EXPECT_FALSE(request.hasHeader("Cookie")) << c.label;
    }
}

// A token stored after the first request shows up only on the second, so the client must not keep
// headers from an earlier request.
TEST(Network, HeadersAreReadAgainForEachRequest)
{
    ServiceTestScope scope;
    Results<ListsQuery::Data> results;
    Network::send(ListsQuery(), results.handler());
    ASSERT_TRUE(results.waitForOne());
    scope.preferences().setDeviceToken(QStringLiteral("fresh"));
    Network::send(ListsQuery(), results.handler());
    // Both sends use the same Results, so two entries mean both handlers ran.
    ASSERT_TRUE(waitUntil([&] { return results.all.size() == 2; }));
    EXPECT_FALSE(scope.service.requests().at(0).hasHeader("authorization"));
    EXPECT_EQ(scope.service.requests().at(1).header("authorization"), "Bearer fresh");
}

// At launch the keyring may still be reading the device token: requests wait for its answer, or
// for the start-up's two seconds when it stays silent, and then go with what is known.
TEST(Network, RequestsOfALaunchWaitForTheKeyringsToken)
{
    const struct
    {
        const char *label;
        bool answers;
        QByteArray authorization; // empty: none
    } cases[] = {
        {"the keyring answers", true, "Bearer k1"},
        {"the keyring stays silent", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ServiceTestScope scope;
        // Fake time, so the 2000 ms token wait passes only through the advance calls below.
        ScopedFakeTime time;
        FakeSecretStore keyring;
        // With held answers, the keyring's read of the token stays pending until answerPending is
        // called.
        keyring.holdAnswers = true;
        keyring.secrets.insert(QStringLiteral("device.token"), QStringLiteral("k1"));
        // Waits up to 2000 ms for the token, and in this mode it is the requests that wait, not
        // start itself.
        scope.preferences().start(2000, Preferences::TokenWait::Requests);
        // Not settled yet, because the keyring's answer is still being held.
        EXPECT_FALSE(scope.preferences().isDeviceTokenSettled());

        Results<ListsQuery::Data> results;
        Network::send(ListsQuery(), results.handler());
        Network::send(ListsQuery(), results.handler());
        // 1999 ms is one short of the limit; processing events gives any request that was free to
        // go the chance to reach the service, so an empty list shows both are still waiting.
        time.scheduler().advance(1999);
        QCoreApplication::processEvents();
        EXPECT_TRUE(scope.service.requests().isEmpty()) << "nothing goes before the token is known";
        // Either the keyring answers, or the last millisecond passes and the wait ends with no
        // token (1999 + 1 = 2000 ms).
        if (c.answers)
            keyring.answerPending();
        else
            time.scheduler().advance(1);
        ASSERT_TRUE(waitUntil([&] { return results.all.size() == 2; }));
        EXPECT_TRUE(scope.preferences().isDeviceTokenSettled());
        // When the keyring answers, both waiting requests carry its token; when it stays silent,
        // neither has the header.
        for (const auto &request : scope.service.requests())
            EXPECT_EQ(request.header("authorization"), c.authorization);
        // Later requests go at once.
        Network::send(ListsQuery(), results.handler());
        // Sent after the token is settled, this one needs no further time advance.
        ASSERT_TRUE(waitUntil([&] { return results.all.size() == 3; }));
    }
}

// The start-up that blocks for the token waits as long as it allows and no longer: a keyring that
// has not answered by then leaves no request waiting for it.
TEST(Network, RequestsAfterABlockingStartWaitForNothing)
{
    ServiceTestScope scope;
    FakeSecretStore keyring;
    keyring.holdAnswers = true;
    keyring.secrets.insert(QStringLiteral("device.token"), QStringLiteral("k1"));
    // Blocks for at most 1 ms; the keyring is holding its answer, so the wait ends with no token.
    scope.preferences().start(1, Preferences::TokenWait::Block);
    // Already settled when start returns, because this mode waits inside start.
    EXPECT_TRUE(scope.preferences().isDeviceTokenSettled());

    Results<ListsQuery::Data> results;
    Network::send(ListsQuery(), results.handler());
    ASSERT_TRUE(results.waitForOne()) << "the request went";
    // Sent with no token, since none was known when the blocking wait ended.
    EXPECT_FALSE(scope.service.requests().value(0).hasHeader("authorization"));
    keyring.answerPending(); // late: taken for later requests
    Network::send(ListsQuery(), results.handler());
    ASSERT_TRUE(waitUntil([&] { return results.all.size() == 2; }));
    // The late answer was stored, so the next request carries it.
    EXPECT_EQ(scope.service.requests().value(1).header("authorization"), "Bearer k1");
}

TEST(Network, ClientListKeepsAtMostTwo)
{
    ServiceTestScope scope;
    Network *network = Network::shared();
    GraphQLClient *first = network->client();
    // Repeated calls return the same client rather than making a new one.
    EXPECT_EQ(network->client(), first);
    EXPECT_EQ(network->clients().size(), 1);
    // The default endpoint is the scope's base followed by "/graphql".
    EXPECT_EQ(first->endpoint(), QUrl(scope.base() + u"/graphql"));

    // Returns false and adds no client when the address is the one already in use.
    EXPECT_FALSE(network->setEndpoint(scope.base() + u"/graphql")); // the stored (default) one
    EXPECT_EQ(network->clients().size(), 1);

    // Three moves: the list goes from [default, v2] to [v2, v3] to [v3, v4], dropping the oldest
    // each time.
    const QStringList moves{scope.base() + u"/v2/graphql", scope.base() + u"/v3/graphql", scope.base() + u"/v4/graphql"};
    for (const QString &endpoint : moves)
        EXPECT_TRUE(network->setEndpoint(endpoint));
    ASSERT_EQ(network->clients().size(), 2);
    // Position 0 holds the previous client, and client() is the newest one.
    EXPECT_EQ(network->clients().at(0)->endpoint(), QUrl(moves[1]));
    EXPECT_EQ(network->client()->endpoint(), QUrl(moves[2]));
    // An accepted endpoint is also written to the preferences.
    EXPECT_EQ(scope.preferences().apiEndpoint(), moves[2]);
}

// Only an absolute https address may receive the bearer token (plain http only on the loopback
// base the user set, see ServiceAddress).
TEST(Network, EndpointAndFeedAreAcceptedOnlyWhenSafe)
{
    const struct
    {
        QString text;
        bool accepted;
    } cases[] = {
        {QStringLiteral("https://api.example.test/graphql"), true},
        {QStringLiteral("http://127.0.0.1:9/graphql"), false},
        {QStringLiteral("http://localhost/graphql"), false},
        {QStringLiteral("http://api.example.test/graphql"), false},
        {QStringLiteral("ftp://api.example.test/graphql"), false},
        {QStringLiteral("/graphql"), false},
        {QStringLiteral("graphql"), false},
        {QStringLiteral("https:///graphql"), false},
        {QStringLiteral("https://api example.test/graphql"), false},
        {QStringLiteral(""), false},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        Network *network = Network::shared();
        GraphQLClient *current = network->client();
        // Saved first, so a rejected address can be shown to leave both values as they were.
        const QString endpointBefore = network->endpoint(), feedBefore = network->feedurl();

        EXPECT_EQ(network->setEndpoint(c.text), c.accepted) << c.text.toStdString();
        // The feed address follows the same acceptance rule as the endpoint.
        EXPECT_EQ(network->setFeedurl(c.text), c.accepted) << c.text.toStdString();
        EXPECT_EQ(network->endpoint(), c.accepted ? c.text : endpointBefore) << c.text.toStdString();
        EXPECT_EQ(network->feedurl(), c.accepted ? c.text : feedBefore) << c.text.toStdString();
        // An accepted endpoint brings a new client; a rejected one keeps the current client.
        EXPECT_EQ(network->client() == current, !c.accepted) << c.text.toStdString();
    }
}

// A stored address edited outside the program is not trusted either.
TEST(Network, StoredAddressesThatAreNotSafeFallBackToTheDefaults)
{
    ServiceTestScope scope;
    // Plain http on a non-loopback host, which the setters above reject.
    scope.preferences().setApiEndpoint(QStringLiteral("http://api.example.test/graphql"));
    scope.preferences().setApiUpdateFeedUrl(QStringLiteral("feed.xml"));
    // Unsafe stored values are ignored when read: the endpoint becomes base plus "/graphql" and
    // the feed becomes base plus "/updates/appcast.xml".
    EXPECT_EQ(Network::shared()->client()->endpoint(), QUrl(scope.base() + u"/graphql"));
    EXPECT_EQ(Network::shared()->feedurl(), scope.base() + u"/updates/appcast.xml");
}

// A replaced client stays alive until its reply has come, so its handler still runs, once.
TEST(Network, ReplacedClientStillCompletes)
{
    ServiceTestScope scope;
    // Holds one Lists request's answer until release is called.
    scope.service.script(QStringLiteral("Lists"), FixtureFault::hold(), 1);
    Results<ListsQuery::Data> results;
    Network::send(ListsQuery(), results.handler());
    // A QPointer turns null when the client is deleted, so the test can watch its lifetime without
    // holding a dangling pointer.
    QPointer<GraphQLClient> first = Network::shared()->client();
    // Waits until the request is at the service, so it is in flight before the client is replaced.
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));

    // Two moves push the first client out of the two-entry list.
    Network::shared()->setEndpoint(scope.base() + u"/v2/graphql");
    Network::shared()->setEndpoint(scope.base() + u"/v3/graphql");
    EXPECT_FALSE(Network::shared()->clients().contains(first.data()));
    // Still alive, because its reply has not come yet.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pendingCount(), 1);

    scope.service.release();
    ASSERT_TRUE(results.waitForOne());
    EXPECT_TRUE(results.all.at(0).hasData());
    // Deleted once its one pending reply has been handled.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    // The handler ran once, not again when the client was deleted.
    EXPECT_EQ(results.all.size(), 1);
}

TEST(Network, TimesOutAfterTwentySeconds)
{
    ServiceTestScope scope;
    ScopedFakeTime time;
    scope.service.script(QStringLiteral("Lists"), FixtureFault::hold());
    Results<ListsQuery::Data> results;
    Network::send(ListsQuery(), results.handler());
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));

    // One millisecond short of the time-out: no result yet.
    time.scheduler().advance(GraphQLClient::defaultTimeoutMs - 1);
    EXPECT_TRUE(results.all.isEmpty());
    // The last millisecond ends the request with a failure, synchronously inside advance.
    time.scheduler().advance(1);
    ASSERT_EQ(results.all.size(), 1);
    EXPECT_TRUE(results.all.at(0).isFailure());

    // An answer released after the time-out adds no second result.
    scope.service.release();
    QCoreApplication::processEvents();
    EXPECT_EQ(results.all.size(), 1);
}

// One connection to the service's host: a request leaves once the one before it has ended, and its
// time-out counts from then. A request that a handler sends queues behind those already waiting.
TEST(Network, RequestsGoOneAtATime)
{
    ServiceTestScope scope;
    ScopedFakeTime time;
    // Holds the answers of the first two Lists requests; the third is answered normally.
    scope.service.script(QStringLiteral("Lists"), FixtureFault::hold(), 2);
    QStringList order;
    // The latest result, used to check whether each completion failed or carried data.
    std::optional<GraphQLResult<ListsQuery::Data>> last;
    const auto record = [&](const char *name) {
        // name is captured by value because the returned handler outlives each call of record.
        return [&, name](const GraphQLResult<ListsQuery::Data> &result) {
            order << QString::fromLatin1(name);
            last = result;
        };
    };
    Network::send(ListsQuery(), [&](const GraphQLResult<ListsQuery::Data> &result) {
        record("first")(result);
        // Sent from inside the first handler, so it queues behind the second, which is already
        // waiting.
        Network::send(ListsQuery(), record("third"));
    });
    Network::send(ListsQuery(), record("second"));
    // Both count as pending at once, though only one is sent at first.
    EXPECT_EQ(Network::shared()->client()->pendingCount(), 2);
    // Waits until the service has seen n Lists requests.
    const auto sent = [&](int n) {
        return waitUntil([&] { return scope.service.requests(QStringLiteral("Lists")).size() == n; });
    };
    ASSERT_TRUE(sent(1));

    // The second's time-out starts when it leaves: the first ends at one time-out, the second
    // leaves then and ends one full time-out later, at two.
    for (const char *ended : {"first", "second"}) {
        SCOPED_TRACE(ended);
        time.scheduler().advance(GraphQLClient::defaultTimeoutMs - 1);
        EXPECT_EQ(order.size(), std::string_view(ended) == "first" ? 0 : 1);
        time.scheduler().advance(1);
        ASSERT_EQ(order.size(), std::string_view(ended) == "first" ? 1 : 2);
        EXPECT_EQ(order.constLast(), QString::fromLatin1(ended));
        EXPECT_TRUE(last->isFailure());
        // Ending the first lets the second leave, and ending the second lets the third leave.
        ASSERT_TRUE(sent(std::string_view(ended) == "first" ? 2 : 3));
    }
    // The third is not held, so its real answer arrives without advancing time.
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_TRUE(last->hasData());
    EXPECT_EQ(Network::shared()->client()->pendingCount(), 0);
}

// A request the caller no longer needs holds up none behind it: waiting, it never leaves; on its
// way, it is aborted and the next one leaves at once. Either way its completion runs once, at
// the cancel, with none, and it is not tried again.
TEST(Network, ACancelledRequestHoldsUpNoOther)
{
    ServiceTestScope scope;
    ScopedFakeTime time;
    // Only the first Lists request is held; later ones are answered.
    scope.service.script(QStringLiteral("Lists"), FixtureFault::hold(), 1);
    QMap<QString, QList<bool>> ended; // whether lists came, per request
    const auto record = [&](const char *name) {
        // The handler records whether lists came; cancelled calls receive none.
        return [&ended, name](const std::optional<QList<ListPtr>> &lists) {
            ended[QString::fromLatin1(name)] << lists.has_value();
        };
    };
    // fetchLists returns a handle that can cancel it; the first call goes out, and the other two
    // wait their turn.
    ServiceCall onItsWay = Network::fetchLists(0, false, record("on its way"));
    ServiceCall waiting = Network::fetchLists(0, false, record("waiting"));
    Network::fetchLists(0, false, record("last"));
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount(QStringLiteral("Lists")) == 1; }));

    // Cancelling the waiting call runs its completion at once with no lists, and no other
    // completion runs.
    waiting.cancel();
    EXPECT_EQ(ended, (QMap<QString, QList<bool>>{{QStringLiteral("waiting"), {false}}}));
    // Cancelling the held request aborts it and also ends it with no lists.
    onItsWay.cancel();
    EXPECT_EQ(ended.value(QStringLiteral("on its way")), QList<bool>{false});
    // The last call goes as soon as the held one is aborted and, not being held, gets lists.
    ASSERT_TRUE(waitUntil([&] { return ended.contains(QStringLiteral("last")); }));
    EXPECT_EQ(ended.value(QStringLiteral("last")), QList<bool>{true}) << "it went without waiting for a time-out";

    onItsWay.cancel(); // after its end: nothing more
    waiting.cancel();
    // Ten time-outs later, no completion has run again and no retry has been sent.
    time.scheduler().advance(10 * GraphQLClient::defaultTimeoutMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.value(QStringLiteral("waiting")), QList<bool>{false});
    EXPECT_EQ(ended.value(QStringLiteral("on its way")), QList<bool>{false});
    EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), 2) << "the waiting one never left; none was retried";
    EXPECT_EQ(Network::shared()->client()->pendingCount(), 0);
}

// A call cancelled while it pauses before its next attempt ends then, not when the pause would
// have ended; the next attempt is never sent.
TEST(Network, ACancelDuringARetryPauseEndsTheCallAtOnce)
{
    using Start = std::function<ServiceCall(std::function<void(bool)>)>;
    // Three operations, each wrapped so that its completion reports only whether an answer came.
    const struct
    {
        const char *operation;
        Start start;
    } cases[] = {
        {"Lists", [](auto done) { return Network::fetchLists(0, false, [done](const auto &lists) { done(lists.has_value()); }); }},
        {"CheckinDevice", [](auto done) { return Network::checkinDevice(0, [done](const auto &device) { done(device.has_value()); }); }},
        {"CreateReaction", [](auto done) {
             return Network::createReaction(0, Photo::make({.id = QStringLiteral("p1")}), ReactionType::Pick, std::nullopt,
                                            [done](const auto &reaction) { done(reaction.has_value()); });
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        ServiceTestScope scope;
        ScopedFakeTime time;
        const QString name = QString::fromLatin1(c.operation);
        // The first two attempts get HTTP 500, so a third would be needed.
        scope.service.script(name, FixtureFault::httpStatus(500), 2);
        QList<bool> ended; // whether an answer came, per completion
        ServiceCall call = c.start([&](bool answered) { ended << answered; });
        // The second attempt follows the first at once, the third waits 0.5 s after the second.
        ASSERT_TRUE(waitUntil([&] {
            // Runs timers already due on each check, so the immediate second attempt goes; the
            // loop stops once a 500 ms delay is scheduled, the pause before the third attempt.
            time.scheduler().runDue();
            return time.scheduler().scheduledDelays().contains(500);
        }));
        ASSERT_EQ(scope.service.requests(name).size(), 2);
        EXPECT_TRUE(ended.isEmpty());

        // Cancelled during the pause: its completion runs now, with no answer.
        call.cancel();
        EXPECT_EQ(ended, QList<bool>{false}) << "at the cancel";
        // 1000 ms is twice the pause, so a third attempt would have gone had the cancel not
        // stopped it.
        time.scheduler().advance(1000);
        QCoreApplication::processEvents();
        EXPECT_EQ(ended, QList<bool>{false});
        EXPECT_EQ(scope.service.requests(name).size(), 2) << "no third attempt";
    }
}

namespace {

// An answer made here at once, as a host that speaks HTTP/2 or HTTP/1.1 would give it.
class LocalReply : public QNetworkReply
{
public:
    // Status 200 and the HTTP/2 flag are set at construction, so the client reads them as soon as
    // it handles the reply.
    LocalReply(bool http2, QObject *parent)
        : QNetworkReply(parent)
        , m_body(QByteArrayLiteral(R"({"data":{"lists":[]}})"))
    {
        // Opened for reading at once, so the client can read the body when finished is emitted.
        open(QIODevice::ReadOnly);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setAttribute(QNetworkRequest::Http2WasUsedAttribute, http2);
    }
    // Emits finished synchronously, so the client's handling has already run when answer returns,
    // and the test checks results right after it.
    void answer()
    {
        setFinished(true);
        emit finished();
    }
    // Does nothing; this reply is only ever ended by answer.
    void abort() override {}
    bool isSequential() const override { return true; }
    // The body's unread bytes plus anything QIODevice has buffered; the 21-byte body read up to 10
    // leaves 11.
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    // Copies up to max bytes from where the last read stopped, and returns 0 once the body is used
    // up.
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min(max, m_body.size() - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    // Bytes of m_body already handed out by readData.
    qint64 m_read = 0;
};

// A client whose transmit makes a LocalReply instead of using the network, so the test decides
// when each answer comes.
class LocalClient : public GraphQLClient
{
public:
    // The endpoint is passed straight to the constructor, not through Network's setEndpoint with
    // its rules.
    LocalClient(bool http2)
        : GraphQLClient(QUrl(QStringLiteral("http://127.0.0.1:9/graphql")))
        , m_http2(http2)
    {
    }
    // Every reply made, in order; they are parented to the client, so they go when it does.
    QList<QPointer<LocalReply>> sent;

protected:
    // Ignores the request and its body; each call yields the same answer.
    QNetworkReply *transmit(const QNetworkRequest &, const QByteArray &) override
    {
        sent.append(new LocalReply(m_http2, this));
        return sent.constLast();
    }

private:
    bool m_http2;
};

} // namespace

// Over HTTP/2 all requests share one connection, so once an answer shows the host speaks it,
// requests no longer wait for their turn; over HTTP/1.1 they keep going one at a time.
TEST(Network, OverHttp2RequestsNoLongerWait)
{
    ServiceTestScope scope;
    ScopedFakeTime time;
    const struct
    {
        bool http2;
        int onTheirWay;
    } cases[] = {{false, 1}, {true, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.http2 ? "HTTP/2" : "HTTP/1.1");
        LocalClient client(c.http2);
        Results<ListsQuery::Data> results;
        // Three sends, but only the first is transmitted before any answer has come.
        for (int i = 0; i < 3; ++i)
            client.send(ListsQuery(), results.handler());
        ASSERT_EQ(client.sent.size(), 1) << "the first answer is awaited whatever the host speaks";
        // For HTTP/1.1, this answer lets the second request leave; for HTTP/2, it also lifts the
        // wait for all of them.
        client.sent.constFirst()->answer();
        ASSERT_EQ(results.all.size(), 1);
        EXPECT_TRUE(results.all.constFirst().hasData());
        client.send(ListsQuery(), results.handler());
        // Minus one for the first reply, already answered.
        EXPECT_EQ(client.sent.size() - 1, c.onTheirWay);
        EXPECT_EQ(client.pendingCount(), 3);
        // For HTTP/1.1 each answer lets the next request leave, so sent grows one at a time; the
        // ASSERT_LT keeps the index inside the list.
        for (qsizetype i = 1; i < 4; ++i) {
            ASSERT_LT(i, client.sent.size());
            client.sent.at(i)->answer();
        }
        // All four handlers have run, each after its own reply.
        EXPECT_EQ(results.all.size(), 4) << "each in its turn";
        EXPECT_EQ(client.pendingCount(), 0);
    }
}

// What each kind of bad answer becomes. A failure never carries partial data: a field missing or
// of another type anywhere in the answer fails all of it.
TEST(Network, FaultsOfTheServiceReachTheHandler)
{
    // Failure means isFailure(); NoData means no failure, no data and the GraphQL errors; Data
    // means data arrived.
    enum Outcome { Failure, NoData, Data };
    const struct
    {
        const char *label;
        FixtureFault fault;
        Outcome outcome;
    } cases[] = {
        {"HTTP 500", FixtureFault::httpStatus(500), Failure},
        {"HTTP 503", FixtureFault::httpStatus(503), Failure},
        {"malformed JSON", FixtureFault::malformedJson(), Failure},
        {"HTML page", FixtureFault::answer(200, "text/html", "<html>down</html>"), Failure},
        {"connection reset", FixtureFault::reset(), Failure},
        {"GraphQL error", FixtureFault::graphQLErrors(QStringLiteral("busy")), NoData},
        {"null root", FixtureFault::nullRoot(), Data},
        {"missing field in an element", FixtureFault::removeField(QStringLiteral("data.lists.1.description")), Failure},
        {"null in a nullable field of an element", FixtureFault::setField(QStringLiteral("data.lists.1.description"), QJsonValue::Null), Data},
        {"wrong type in an element", FixtureFault::setField(QStringLiteral("data.lists.0.position"), QStringLiteral("first")), Failure},
        {"root of another shape", FixtureFault::setField(QStringLiteral("data.lists"), QStringLiteral("first")), Failure},
        {"root missing", FixtureFault::removeField(QStringLiteral("data.lists")), Failure},
        {"slow answer", FixtureFault::delay(30), Data},
    };
    // Null in a nullable field is kept as data, and a null root still counts as data, but a
    // missing field or one of the wrong type anywhere fails the whole answer.
    for (const auto &c : cases) {
        ServiceTestScope scope;
        scope.service.script(QStringLiteral("Lists"), c.fault);
        Results<ListsQuery::Data> results;
        Network::send(ListsQuery(), results.handler());
        ASSERT_TRUE(results.waitForOne()) << c.label;
        const auto &result = results.all.at(0);
        EXPECT_EQ(result.isFailure(), c.outcome == Failure) << c.label;
        EXPECT_EQ(result.data.has_value(), c.outcome == Data) << c.label;
        // The one error the scripted GraphQL error answer carries.
        if (c.outcome == NoData) {
            EXPECT_EQ(result.errors.size(), 1) << c.label;
        }
    }
}

// An answer longer than any the service sends fails as malformed, whether it announces its length
// (here a valid answer with one field of 9 MiB) or never ends.
TEST(Network, OverlongAnswersFailAsMalformed)
{
    // One case has a valid answer whose 9 MiB field makes it too long; the other starts like an
    // answer and never ends.
    const struct
    {
        const char *label;
        FixtureFault fault;
    } cases[] = {
        {"valid but too long", FixtureFault::setField(QStringLiteral("data.lists.0.description"), QString(9 * 1024 * 1024, u'x'))},
        {"endless", FixtureFault::endless("application/json", R"({"data":{"lists":[)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ServiceTestScope scope;
        scope.service.script(QStringLiteral("Lists"), c.fault);
        Results<ListsQuery::Data> results;
        Network::send(ListsQuery(), results.handler());
        ASSERT_TRUE(results.waitForOne());
        const auto &result = results.all.at(0);
        ASSERT_TRUE(result.isFailure());
        // Both end as failures whose message begins with "malformed answer", not with some other
        // failure.
        EXPECT_TRUE(result.failure->startsWith(u"malformed answer")) << result.failure->toStdString();
    }
}

TEST(Network, PhotoPagesReadThroughTheTypedResult)
{
    ServiceTestScope scope;
    Results<PhotosQuery::Data> first, portrait;
    // No filters, so the first page of the fixture list is returned.
    Network::send(PhotosQuery({}, {}, QString::fromLatin1(FixtureData::photosListId), PhotosFiltersInput{}), first.handler());
    // The same list filtered with orien set to "po".
    Network::send(PhotosQuery({}, {}, QString::fromLatin1(FixtureData::photosListId),
                              PhotosFiltersInput{.orien = QStringLiteral("po")}),
                  portrait.handler());
    ASSERT_TRUE(first.waitForOne() && portrait.waitForOne());

    // Each layer of the typed result may be empty, so page and entries are checked before use.
    const auto page = first.all.at(0).data->photos();
    ASSERT_TRUE(page && page->entries());
    // The fixture's first page has a forward cursor but no backward one.
    EXPECT_EQ(page->after(), QStringLiteral("after-5"));
    EXPECT_EQ(page->before(), std::nullopt);
    ASSERT_EQ(page->entries()->size(), FixtureData::pageSize);
    const auto entry = *page->entries()->at(0);
    EXPECT_EQ(entry.id(), QStringLiteral("photo-01"));
    EXPECT_EQ(entry.width(), 1920);
    EXPECT_EQ(entry.linkable(), true);
    EXPECT_EQ(entry.urls()->thumb(), scope.base() + u"/img/thumb/photo-01");

    QStringList ids;
    const auto entries = portrait.all.at(0).data->photos()->entries();
    for (const auto &e : *entries)
        ids << e->id().value_or(QString());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("photo-03"), QStringLiteral("photo-06"), QStringLiteral("photo-09"), QStringLiteral("photo-12")}));
}
