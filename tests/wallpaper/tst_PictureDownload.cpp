// test-options: timeout=180
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "CraftedPictures.h"
#include "ImageFileManager.h"
#include "PictureDownload.h"
#include "RecordingAnalytics.h"
#include "ServiceAddress.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
struct Download
{
    QList<std::optional<QString>> results; // the saved file, or none for a failure
    bool wait() { return waitUntil([this] { return !results.isEmpty(); }, 30000); }
    auto completion()
    {
        return [this](const Result<QString> &file) {
            results << (file ? std::optional(*file) : std::nullopt);
            if (!file) {
                EXPECT_FALSE(file.error().isEmpty()) << "a failure says why";
            }
        };
    }
};

// Lowers the size cap for a test: an endless answer need not run to a quarter of a gigabyte.
struct ScopedLimits
{
    PictureDownload::Limits saved = PictureDownload::limits();
    explicit ScopedLimits(PictureDownload::Limits limits) { PictureDownload::setLimits(limits); }
    ~ScopedLimits() { PictureDownload::setLimits(saved); }
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Only an answer with status 200 whose bytes are a picture replaces the destination; any other
// answer leaves the good file that was there, and no partial file behind. Transport failures are
// logged, other failures are not.
TEST(PictureDownload, OnlyAPictureReplacesTheFile)
{
    const struct
    {
        const char *label;
        std::optional<FixtureFault> fault;
        bool saved;
        bool logged;
    } cases[] = {
        {"status 200", std::nullopt, true, false},
        {"status 404", FixtureFault::httpStatus(404), false, false},
        {"status 200 with text", FixtureFault::answer(200, "image/jpeg", "<html>busy</html>"), false, false},
        {"connection reset", FixtureFault::reset(), false, true},
        {"a picture declaring 30000 × 30000", FixtureFault::answer(200, "image/png", CraftedPictures::bytes(CraftedPictures::Format::Png, {30000, 30000})), false, false},
        {"a HEIF declaring 30000 × 30000", FixtureFault::answer(200, "image/heic", CraftedPictures::bytes(CraftedPictures::Format::Heif, {30000, 30000})), false, false},
        {"a HEIF declaring 64 × 48, its grid 32000 × 32000", FixtureFault::answer(200, "image/heic", CraftedPictures::bytes(CraftedPictures::Format::HeifGrid, {32000, 32000})), false, false},
        {"a HEIF declaring 64 × 48, its overlay 32000 × 32000", FixtureFault::answer(200, "image/heic", CraftedPictures::bytes(CraftedPictures::Format::HeifOverlay, {32000, 32000})), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        scope.prefs().setDeviceId(QStringLiteral("dev-1"));
        RecordingAnalytics analytics;
        const QString destination = writeHalves(scope.inFolder(QStringLiteral("p.heic")), {64, 48});
        const QByteArray before = contents(destination);
        if (c.fault)
            scope.service.script(QStringLiteral("/img/wp/"), *c.fault);
        const QUrl url = scope.service.url(QStringLiteral("/img/wp/p?w=320&h=200"));

        Download download;
        scope.engine->downloadImage(url, destination, {}, download.completion());
        ASSERT_TRUE(download.wait());
        EXPECT_EQ(download.results, QList<std::optional<QString>>{c.saved ? std::optional(destination) : std::nullopt});
        if (c.saved)
            EXPECT_EQ(ImageFileManager::pixelSize(destination), QSizeF(320, 200));
        else
            EXPECT_EQ(contents(destination), before);
        EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.heic")});
        EXPECT_EQ(analytics.count(QStringLiteral("img_fail_download")), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(analytics.events.first().second,
                      (AnalyticsParams{{QStringLiteral("did"), QStringLiteral("dev-1")}, {QStringLiteral("url"), url.toString()}}));
        }
    }
}

TEST(PictureDownload, MakesMissingFoldersAndAsksForPictures)
{
    EngineScope scope;
    const QString destination = scope.inFolder(QStringLiteral("new/deeper/p.heic"));
    Download download;
    scope.engine->downloadImage(scope.service.url(QStringLiteral("/img/wp/p")), destination, {}, download.completion());
    ASSERT_TRUE(download.wait());
    EXPECT_EQ(download.results.first(), std::optional(destination));
    EXPECT_TRUE(QFileInfo(destination).isFile());
    const QByteArray accept = scope.service.requests(QStringLiteral("/img/wp/")).first().header("Accept");
    EXPECT_TRUE(accept == "q=0.9,image/avif,image/webp,*/*" || accept == "q=0.9,image/webp,*/*") << accept.constData();
}

TEST(PictureDownload, ACancelAnswersNoneAndLogsNothing)
{
    EngineScope scope;
    RecordingAnalytics analytics;
    scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
    Download download;
    const QPointer<PictureDownload> handle =
        scope.engine->downloadImage(scope.service.url(QStringLiteral("/img/wp/p")), scope.inFolder(QStringLiteral("p.heic")), {}, download.completion());
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
    handle->cancel();
    ASSERT_TRUE(download.wait());
    EXPECT_EQ(download.results, QList<std::optional<QString>>{std::nullopt});
    EXPECT_EQ(analytics.count(QStringLiteral("img_fail_download")), 0);
    scope.service.release();
}

// An answer that stops sending fails once no byte has come for the stall time, counted on the
// fake clock from the last byte; an answer longer than the cap (announced or endless) fails once
// it passes the cap. Either way the partial file goes and the failure is logged; the destination
// never appears.
TEST(PictureDownload, StalledAndEndlessAnswersFail)
{
    const qint64 cap = 1024 * 1024;
    const QByteArray large(256 * 1024, 'x');
    const struct
    {
        const char *label;
        QList<FixtureFault> faults;
        bool stalls;
    } cases[] = {
        {"no answer", {FixtureFault::hold()}, true},
        {"half an answer", {FixtureFault::answer(200, "image/jpeg", large), FixtureFault::stall()}, true},
        {"endless answer", {FixtureFault::endless("image/jpeg", "\xff\xd8\xff\xe0 and on")}, false},
        {"announced beyond the cap", {FixtureFault::answer(200, "image/jpeg", QByteArray(cap + 1, 'x'))}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        RecordingAnalytics analytics;
        ScopedLimits limits({cap, 30'000});
        for (const FixtureFault &fault : c.faults)
            scope.service.script(QStringLiteral("/img/wp/"), fault);
        Download download;
        const QPointer<PictureDownload> handle = scope.engine->downloadImage(
            scope.service.url(QStringLiteral("/img/wp/p")), scope.inFolder(QStringLiteral("p.heic")), {}, download.completion());
        if (c.stalls) {
            const bool sends = c.faults.size() > 1;
            ASSERT_TRUE(waitUntil([&] {
                return scope.service.requests(QStringLiteral("/img/wp/")).size() == 1 && (!sends || (handle && handle->received() > 0));
            }));
            settleEvents();
            scope.time.scheduler().advance(29'999);
            EXPECT_TRUE(download.results.isEmpty());
            scope.time.scheduler().advance(1);
        }
        ASSERT_TRUE(download.wait());
        EXPECT_EQ(download.results, QList<std::optional<QString>>{std::nullopt});
        settleEvents();
        EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(analytics.count(QStringLiteral("img_fail_download")), 1);
        scope.service.release();
    }
}

namespace {
// An HTTP server on 127.0.0.1 that announces a large picture and then sends its bytes only when
// told, one trickle at a time.
class TrickleServer : public QTcpServer
{
public:
    TrickleServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 1000000\r\n\r\n");
                answered = true;
            });
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/img/wp/p").arg(serverPort())); }
    void send(const QByteArray &bytes) { socket->write(bytes); }

    QPointer<QTcpSocket> socket;
    bool answered = false;
};
} // namespace

// A byte now and then keeps a download from stalling, but not from ending: it fails once its
// overall time is up (5 minutes), counted on the fake clock, and leaves nothing behind.
TEST(PictureDownload, ATrickleEndsAtTheOverallDeadline)
{
    EngineScope scope;
    RecordingAnalytics analytics;
    TrickleServer server;
    // The picture comes from the base the user set (so that plain http is allowed).
    qputenv(ServiceAddress::environmentVariable, server.url().adjusted(QUrl::RemovePath).toEncoded());
    Download download;
    const QPointer<PictureDownload> handle = scope.engine->downloadImage(server.url(), scope.inFolder(QStringLiteral("p.heic")), {},
                                                                         download.completion());
    ASSERT_TRUE(waitUntil([&] { return server.answered && server.socket->bytesToWrite() == 0 && handle; }));
    ASSERT_EQ(PictureDownload::limits().overallTimeoutMs, 300'000);
    qint64 sent = 0;
    for (int tick = 1; tick <= 10; ++tick) { // 290 s of a byte every 29 s
        server.send("x");
        ++sent;
        ASSERT_TRUE(waitUntil([&] { return handle && handle->received() == sent; }));
        scope.time.scheduler().advance(29'000);
        ASSERT_TRUE(download.results.isEmpty()) << "still running after " << tick * 29 << " s";
    }
    server.send("x");
    ASSERT_TRUE(waitUntil([&] { return handle && handle->received() == sent + 1; }));
    scope.time.scheduler().advance(9'999);
    EXPECT_TRUE(download.results.isEmpty());
    scope.time.scheduler().advance(1);
    ASSERT_TRUE(download.wait());
    EXPECT_EQ(download.results, QList<std::optional<QString>>{std::nullopt});
    settleEvents();
    EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(analytics.count(QStringLiteral("img_fail_download")), 1);
}

// Picture addresses the service hands out are https; plain http only on the base the user set.
TEST(PictureDownload, AsksOnlyForHttpsOrTheBaseTheUserSet)
{
    EngineScope scope;
    RecordingAnalytics analytics;
    FixtureService elsewhere;
    ASSERT_TRUE(elsewhere.start());
    for (const QUrl &url : {elsewhere.url(QStringLiteral("/img/wp/p")), QUrl(QStringLiteral("http://photos.example.test/p.jpg")),
                            QUrl(QStringLiteral("file:///etc/passwd"))}) {
        SCOPED_TRACE(url.toString().toStdString());
        Download download;
        scope.engine->downloadImage(url, scope.inFolder(QStringLiteral("p.heic")), {}, download.completion());
        ASSERT_TRUE(download.wait());
        EXPECT_EQ(download.results, QList<std::optional<QString>>{std::nullopt});
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(analytics.count(QStringLiteral("img_fail_download")), 0);
}

// A file that comes into the folder under the destination's name while the picture downloads
// (the user's own, dropped meanwhile) is never replaced: the download fails and leaves nothing.
TEST(PictureDownload, AFileThatAppearsMeanwhileIsNeverReplaced)
{
    EngineScope scope;
    scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
    Download download;
    scope.engine->downloadImage(scope.service.url(QStringLiteral("/img/wp/p")), scope.inFolder(QStringLiteral("p.heic")), {}, download.completion());
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
    const QByteArray users = contents(writeHalves(scope.inFolder(QStringLiteral("p.heic")), {64, 48}, Qt::green, Qt::yellow));
    scope.service.release();
    ASSERT_TRUE(download.wait());
    EXPECT_EQ(download.results, QList<std::optional<QString>>{std::nullopt});
    settleEvents();
    EXPECT_EQ(contents(scope.inFolder(QStringLiteral("p.heic"))), users);
    EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.heic")});
}

// A batch answers once, after the last download, with a none for each failure.
TEST(PictureDownload, ABatchAnswersOnceAfterTheLast)
{
    EngineScope scope;
    scope.service.script(QStringLiteral("/img/wp/bad"), FixtureFault::httpStatus(404));
    QList<QList<Result<QString>>> answers;
    scope.engine->downloadAll({scope.service.url(QStringLiteral("/img/wp/one")), scope.service.url(QStringLiteral("/img/wp/bad")),
                               scope.service.url(QStringLiteral("/img/wp/two"))},
                              {scope.inFolder(QStringLiteral("one.heic")), scope.inFolder(QStringLiteral("bad.heic")), scope.inFolder(QStringLiteral("two.heic"))},
                              [&](const QList<Result<QString>> &files) { answers << files; });
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
    settleEvents();
    ASSERT_EQ(answers.size(), 1);
    QStringList files; // in the order of the answers, which is not the order of the addresses
    for (const Result<QString> &file : answers.first())
        files << (file ? QFileInfo(*file).fileName() : QStringLiteral("none"));
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("none"), QStringLiteral("one.heic"), QStringLiteral("two.heic")}));
}

// What a killed run leaves is the hidden temporary file of its download; the user's own files,
// hidden or ending in ".part", stay.
TEST(PictureDownload, RemovesTheLeftoversOfAKilledRun)
{
    QTemporaryDir folder;
    const QStringList leftovers = {QStringLiteral(".p1.heic.aB3xYz.part"), QStringLiteral(".my photo.jpg.000000.part")};
    const QStringList kept = {QStringLiteral("p1.heic"), QStringLiteral("movie.part"), QStringLiteral(".hidden.jpg"), QStringLiteral(".p1.heic.short.part"), QStringLiteral("notes.aB3xYz.part")};
    for (const QString &name : leftovers + kept) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes");
    }
    EXPECT_EQ(PictureDownload::removeLeftovers(folder.path()), leftovers.size());
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = kept;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(PictureDownload::removeLeftovers(QString()), 0);
}
