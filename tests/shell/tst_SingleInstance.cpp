/*
 * Tests SingleInstance, which claims a local socket path so that one process listens there. It
 * parses newline-terminated JSON requests, each either a reopen or a push, and emits them as
 * reopenRequested or pushReceived. A later instance on the same path learns that another is
 * running and uses the blocking static send instead; these tests run send on a thread of its own
 * so this thread can keep serving the socket. Requests that arrive before startDelivering are
 * answered but queued, and are released in arrival order when it is called.
 */
#include "QtPrinters.h"
#include "SingleInstance.h"
#include "TestUtil.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The client side blocks, so it runs on a thread of its own while the server answers here.
Result<void> sendFromAnotherThread(const QString &path, const QJsonObject &request)
{
    // done is written on the client thread and polled here, so it must be atomic.
    std::atomic<bool> done = false;
    Result<void> result;
    std::thread client([&] {
        result = SingleInstance::send(path, request, 3000);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    // Join even when the wait failed; destroying a joinable std::thread calls std::terminate.
    client.join();
    return result;
}

// Skips send so the test can write arbitrary bytes. It returns the first reply line, trimmed, or
// an empty array if the connection fails.
QByteArray rawExchange(const QString &path, const QByteArray &bytes)
{
    std::atomic<bool> done = false;
    QByteArray reply;
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(3000)) {
            socket.write(bytes);
            socket.waitForBytesWritten(3000);
            // Keep waiting until a whole line is buffered or waitForReadyRead times out after 3 s.
            while (!socket.canReadLine() && socket.waitForReadyRead(3000)) {
            }
            reply = socket.readLine().trimmed();
        }
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    client.join();
    return reply;
}

} // namespace

// Each line gets a trailing newline, as on the socket. A request is valid only with reopen true or
// an object under push, never both. reopen false, a push array, a top-level array, non-JSON text
// and an empty line are all errors.
TEST(SingleInstance, RequestsAreReopenOrAPushObject)
{
    const struct {
        const char *line;
        bool reopen;
        const char *pushTitle;
        bool error;
    } cases[] = {
        {R"({"reopen":true})", true, nullptr, false},
        {R"({"push":{"aps":{"alert":{"title":"Hi"}}}})", false, "Hi", false},
        {R"({"push":{}})", false, nullptr, false},
        {R"({"reopen":false})", false, nullptr, true},
        {R"({"push":[1,2]})", false, nullptr, true},
        {R"({"reopen":true,"push":{}})", false, nullptr, true},
        {R"([{"reopen":true}])", false, nullptr, true},
        {"reopen", false, nullptr, true},
        {"", false, nullptr, true},
    };
    for (const auto &c : cases) {
        const Result<SingleInstance::Request> r = SingleInstance::parse(QByteArray(c.line) + '\n');
        // r->reopen is read only when parsing succeeded.
        EXPECT_EQ(r.ok() && r->reopen, c.reopen) << c.line;
        // A successful result must carry an empty error, so a non-empty error marks exactly the
        // error cases.
        EXPECT_EQ(!r.error().isEmpty(), c.error) << c.line;
        if (c.pushTitle) {
            ASSERT_TRUE(r.ok()) << c.line;
            // The push map is walked as nested maps, aps then alert then title.
            EXPECT_EQ(r->push.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toMap().value(QStringLiteral("title")),
                      QVariant(QString::fromLatin1(c.pushTitle)));
        }
    }
}

TEST(SingleInstance, ASecondLaunchHandsItsRequestToTheFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane"));
    SingleInstance first(path);
    // claim must report Listening before startDelivering makes sense.
    ASSERT_EQ(first.claim(), SingleInstance::Claim::Listening);
    first.startDelivering();
    // The socket file may carry no group or other read or write bits.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions()) << "only the user may connect";
    SingleInstance second(path);
    // A second claim on a live path does not take it over.
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AnotherRunning);

    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    QSignalSpy pushed(&first, &SingleInstance::pushReceived);
    EXPECT_TRUE(sendFromAnotherThread(path, {{QStringLiteral("reopen"), true}}).ok());
    const QJsonObject payload{{QStringLiteral("data"), QJsonObject{{QStringLiteral("url"), QStringLiteral("https://example.org/")}}}};
    EXPECT_TRUE(sendFromAnotherThread(path, {{QStringLiteral("push"), payload}}).ok());
    // A push whose value is an array is refused, and the server's error text comes back through
    // send's result.
    const Result<void> refused = sendFromAnotherThread(path, {{QStringLiteral("push"), QJsonArray{1}}});
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(u"unknown request")) << refused.error().toStdString();
    // The request is one byte over maxRequestBytes and has no newline. The server answers with an
    // error line instead of waiting for the end of the line.
    EXPECT_EQ(rawExchange(path, QByteArray(SingleInstance::maxRequestBytes + 1, 'x')), QByteArray("error: request too long"));

    // The signals come through the event loop, so the test waits for them. The extra processEvents
    // then lets any late emission show before the counts are checked again.
    ASSERT_TRUE(waitUntil([&] { return reopened.size() == 1 && pushed.size() == 1; }));
    EXPECT_EQ(pushed.first().first().toMap(), payload.toVariantMap());
    QCoreApplication::processEvents();
    EXPECT_EQ(reopened.size(), 1);
    EXPECT_EQ(pushed.size(), 1) << "refused requests deliver nothing";
}

TEST(SingleInstance, NoRunningInstanceIsAClearError)
{
    QTemporaryDir dir;
    // No socket file exists at this path, so send fails within its 500 ms timeout.
    const Result<void> sent = SingleInstance::send(dir.filePath(QStringLiteral("orvane")), {{QStringLiteral("reopen"), true}}, 500);
    EXPECT_FALSE(sent.ok());
    EXPECT_TRUE(sent.error().contains(u"no running Orvane")) << sent.error().toStdString();
}

// A socket file left behind by an instance that ended without removing it is taken over.
TEST(SingleInstance, ASocketLeftBehindIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane"));
    // bind creates the socket file. Closing the socket without listen or unlink leaves a file that
    // refuses connections.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy truncates to sun_path's size and keeps a terminating NUL.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd); // never listened, never removed
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance instance(path);
    // claim replaces the stale file instead of reporting AnotherRunning.
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::Listening);
    instance.startDelivering();
    QSignalSpy reopened(&instance, &SingleInstance::reopenRequested);
    EXPECT_TRUE(sendFromAnotherThread(path, {{QStringLiteral("reopen"), true}}).ok());
    EXPECT_TRUE(waitUntil([&] { return reopened.size() == 1; }));
}

// Requests that come while the program is still starting are answered "ok" and kept: they are
// handed over, in the order they came, once the program is ready; later ones go at once.
TEST(SingleInstance, RequestsWhileStartingAreKeptUntilReady)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvane"));
    SingleInstance instance(path);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::Listening);
    QStringList order;
    // order records each delivered request: "reopen", or the push's n value.
    QObject::connect(&instance, &SingleInstance::reopenRequested, [&] { order << QStringLiteral("reopen"); });
    QObject::connect(&instance, &SingleInstance::pushReceived,
                     [&](const QVariantMap &p) { order << p.value(QStringLiteral("n")).toString(); });

    EXPECT_TRUE(sendFromAnotherThread(path, {{QStringLiteral("push"), QJsonObject{{QStringLiteral("n"), QStringLiteral("1")}}}}).ok());
    EXPECT_TRUE(sendFromAnotherThread(path, {{QStringLiteral("reopen"), true}}).ok());
    EXPECT_TRUE(sendFromAnotherThread(path, {{QStringLiteral("push"), QJsonObject{{QStringLiteral("n"), QStringLiteral("2")}}}}).ok());
    // All three sends already got "ok", yet even after the event loop runs, nothing has been
    // emitted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.isEmpty()) << "nothing is handed over before the program is ready";

    instance.startDelivering();
    // Checked right after startDelivering with no wait, so the queue is flushed synchronously.
    EXPECT_EQ(order, (QStringList{QStringLiteral("1"), QStringLiteral("reopen"), QStringLiteral("2")}));
    EXPECT_TRUE(sendFromAnotherThread(path, {{QStringLiteral("reopen"), true}}).ok());
    // Once delivery has started, a request arrives through the event loop, so the test waits for
    // it.
    EXPECT_TRUE(waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order.last(), QStringLiteral("reopen"));
}
