#include "FixtureService.h"
#include "ImageNetworkFactory.h"
#include "QtPrinters.h"
#include "TestUtil.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
