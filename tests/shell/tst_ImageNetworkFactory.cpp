#include "Dispatch.h"
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "FixtureService.h"
#include "ImageNetworkFactory.h"
#include "QtPrinters.h"
#include "ServiceAddress.h"
#include "TestUtil.h"

#include <QDateTime>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The fixture service is the base address the user set, for the life of the object.
struct ScopedBase
{
    explicit ScopedBase(const FixtureService &service)
    {
        qputenv(ServiceAddress::environmentVariable, service.baseUrl().toEncoded());
    }
    ~ScopedBase() { qunsetenv(ServiceAddress::environmentVariable); }
};

// The status a QML Image of `url` ends in (1 Ready, 3 Error).
int loadedStatus(QQmlEngine &engine, const QUrl &url)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { source: \"" + url.toEncoded() + "\" }", QUrl());
    std::unique_ptr<QObject> image(component.create());
    if (!image)
        return -1;
    waitUntil([&] { return image->property("status").toInt() != 2; }); // no longer Loading
    return image->property("status").toInt();
}
} // namespace

TEST(ImageNetworkFactory, AcceptHeaderNamesAvifOnlyWithADecoder)
{
    EXPECT_EQ(ImageNetworkFactory::acceptHeader(true), QByteArray("q=0.9,image/avif,image/webp,*/*"));
    EXPECT_EQ(ImageNetworkFactory::acceptHeader(false), QByteArray("q=0.9,image/webp,*/*"));
}

// Images that views load go through the engine's managers: with the browser "User-Agent", the
// "Accept" header of this system, and a 1000 MiB disk cache.
TEST(ImageNetworkFactory, ViewImagesCarryTheHeadersAndUseTheDiskCache)
{
    FixtureService service;
    ASSERT_TRUE(service.start());
    ScopedBase base(service);
    QTemporaryDir cache;
    ImageNetworkFactory factory(cache.path());
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);

    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { source: \"" + service.url(QStringLiteral("/img/thumb/p1?w=40&h=30")).toEncoded() + "\" }",
                      QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_TRUE(image) << component.errorString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return image->property("status").toInt() != 2; })); // no longer Loading
    EXPECT_EQ(image->property("status").toInt(), 1) << "Ready";
    const auto requests = service.requests(QStringLiteral("/img/thumb/"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("User-Agent"), ImageNetworkFactory::userAgent());
    EXPECT_TRUE(requests[0].header("User-Agent").startsWith("Mozilla/5.0 ("));
    EXPECT_EQ(requests[0].header("Accept"), ImageNetworkFactory::acceptHeader(ImageNetworkFactory::hasAvifDecoder()));

    std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
    auto *disk = qobject_cast<QNetworkDiskCache *>(manager->cache());
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->maximumCacheSize(), 1000LL * 1024 * 1024);
    EXPECT_EQ(disk->cacheDirectory(), cache.path() + u'/');
}

// A view's image answer is bounded like a download: an endless one fails once it passes the cap
// (the image shows its error state), and a stalled one once 30 s pass without a byte.
TEST(ImageNetworkFactory, ViewImagesAreBounded)
{
    FixtureService service;
    ASSERT_TRUE(service.start());
    ScopedBase base(service);
    service.script(QStringLiteral("/img/thumb/"), FixtureFault::endless("image/jpeg", "\xff\xd8\xff\xe0 and on"));
    QTemporaryDir cache;
    ImageNetworkFactory factory(cache.path());
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);

    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { source: \"" + service.url(QStringLiteral("/img/thumb/p1")).toEncoded() + "\" }",
                      QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_TRUE(image) << component.errorString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return image->property("status").toInt() != 2; }, 30000)); // no longer Loading
    EXPECT_EQ(image->property("status").toInt(), 3) << "Error";

    std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
    EXPECT_EQ(manager->transferTimeout(), 30'000);
}

namespace {

// The cache files under `folder`.
QSet<QString> cacheFiles(const QString &folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(it.next());
    return files;
}

} // namespace

// Images stay in the disk cache for 60 days from when they were stored (on the program's clock):
// older ones go when the program starts and when a view engine opens the cache. A time after now
// (the clock was set back) counts as old, so nothing stays for ever.
TEST(ImageNetworkFactory, CachedImagesOlderThanSixtyDaysGo)
{
    ScopedFakeTime time;
    time.clock().setNowMs(QDateTime::currentMSecsSinceEpoch());
    constexpr qint64 dayMs = 24 * 3600 * 1000LL;
    QTemporaryDir folder;
    const struct { const char *url; qint64 storedDaysAgo; bool afterOpening, afterRestartTwoDaysLater; } entries[] = {
        {"http://127.0.0.1/img/61-days", 61, false, false},
        {"http://127.0.0.1/img/60-days", 60, false, false},
        {"http://127.0.0.1/img/59-days", 59, true, false},
        {"http://127.0.0.1/img/today", 0, true, true},
        {"http://127.0.0.1/img/tomorrow", -1, false, false},
    };
    {
        QNetworkDiskCache seed;
        seed.setCacheDirectory(folder.path());
        for (const auto &e : entries) {
            const QSet<QString> before = cacheFiles(folder.path());
            QNetworkCacheMetaData meta;
            meta.setUrl(QUrl(QString::fromLatin1(e.url)));
            meta.setSaveToDisk(true);
            QIODevice *data = seed.prepare(meta);
            ASSERT_TRUE(data);
            data->write("picture bytes");
            seed.insert(data);
            const QSet<QString> made = cacheFiles(folder.path()) - before;
            ASSERT_EQ(made.size(), 1) << e.url;
            QFile file(*made.begin());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(time.clock().nowMs() - e.storedDaysAgo * dayMs),
                                         QFileDevice::FileModificationTime));
        }
    }
    const auto cached = [&](const char *url) {
        QNetworkDiskCache reader;
        reader.setCacheDirectory(folder.path());
        return reader.metaData(QUrl(QString::fromLatin1(url))).isValid();
    };

    ImageNetworkFactory factory(folder.path());
    std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr)); // a view engine opens it
    Dispatch::waitForWorkers();
    for (const auto &e : entries)
        EXPECT_EQ(cached(e.url), e.afterOpening) << e.url;

    time.clock().advanceMs(2 * dayMs);
    ImageNetworkFactory restarted(folder.path()); // the program starts again
    Dispatch::waitForWorkers();
    for (const auto &e : entries)
        EXPECT_EQ(cached(e.url), e.afterRestartTwoDaysLater) << e.url;
}

// Views load only what the service may hand out: https, or plain http on the base the user set.
// A thumbnail address on another server in clear (here another loopback port) is not asked for.
TEST(ImageNetworkFactory, ViewImagesComeOnlyFromAddressesTheServiceMayHandOut)
{
    FixtureService service, elsewhere;
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(elsewhere.start());
    ScopedBase base(service);
    QTemporaryDir cache;
    ImageNetworkFactory factory(cache.path());
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);

    EXPECT_EQ(loadedStatus(engine, elsewhere.url(QStringLiteral("/img/thumb/p1?w=40&h=30"))), 3) << "Error";
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(loadedStatus(engine, service.url(QStringLiteral("/img/thumb/p1?w=40&h=30"))), 1) << "Ready";
}
