#include "FixtureService.h"
#include "ImageNetworkFactory.h"
#include "QtPrinters.h"
#include "ServiceAddress.h"
#include "TestUtil.h"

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
