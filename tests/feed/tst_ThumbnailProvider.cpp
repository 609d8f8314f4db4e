#include "CraftedPictures.h"
#include "FixtureService.h"
#include "ImageNetworkFactory.h"
#include "QtPrinters.h"
#include "ServiceAddress.h"
#include "TestUtil.h"
#include "ThumbnailCache.h"
#include "ThumbnailSource.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A card's thumbnail from the service decodes through the engine's reader: an answer whose header
// declares a huge picture shows the image's error state and is not kept, an ordinary one shows.
TEST(ThumbnailProvider, HugeDeclaredThumbnailsAreRefusedUndecoded)
{
    FixtureService service;
    ASSERT_TRUE(service.start());
    // The fixture service is the base the user set, so its plain-http thumbnails are loaded.
    qputenv(ServiceAddress::environmentVariable, service.baseUrl().toEncoded());
    service.script(QStringLiteral("/img/thumb/huge-png"),
                   FixtureFault::answer(200, "image/png",
                                        CraftedPictures::bytes(CraftedPictures::Format::Png, {30000, 30000})));
    service.script(QStringLiteral("/img/thumb/huge-heif"),
                   FixtureFault::answer(200, "image/heic",
                                        CraftedPictures::bytes(CraftedPictures::Format::Heif, {30000, 30000})));
    service.script(QStringLiteral("/img/thumb/huge-grid"),
                   FixtureFault::answer(200, "image/heic",
                                        CraftedPictures::bytes(CraftedPictures::Format::HeifGrid, {32000, 32000})));
    QTemporaryDir cache;
    ImageNetworkFactory factory(cache.path());
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);

    const struct
    {
        const char *path;
        int status; // QML Image: 1 Ready, 3 Error
    } cases[] = {{"/img/thumb/huge-png", 3}, {"/img/thumb/huge-heif", 3}, {"/img/thumb/huge-grid", 3}, {"/img/thumb/fine?w=40&h=30", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QUrl address = service.url(QString::fromLatin1(c.path));
        const ThumbnailSource::Source source = ThumbnailSource::forAddress(&engine, address);
        ASSERT_FALSE(source.cached);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { source: \"" + source.url.toEncoded() + "\" }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        ASSERT_TRUE(image) << component.errorString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return image->property("status").toInt() != 2; })); // no longer Loading
        EXPECT_EQ(image->property("status").toInt(), c.status);
        EXPECT_EQ(ThumbnailCache::shared()->contains(address.toString(QUrl::FullyEncoded)), c.status == 1);
    }
    qunsetenv(ServiceAddress::environmentVariable);
}
