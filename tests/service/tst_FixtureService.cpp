/*
 * Checks the fixture service that the other service tests run against: photo pages follow their
 * cursors to the end, picture URLs from answers serve JPEGs of the size that was asked for, and
 * web list pages exist. get does a plain HTTP fetch through Network's access manager, while
 * sendAndWait sends a GraphQL operation; both block until the answer arrives.
 */
#include "QtPrinters.h"

#include "CreateReactionMutation.h"
#include "FixtureData.h"
#include "PhotosQuery.h"
#include "RandomPhotosQuery.h"
#include "ServiceTestScope.h"
#include "TestUtil.h"

#include <QImage>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {

struct Fetched
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Blocks until the reply finishes, then reads status, content type and body before scheduling the
// reply for deletion. Status is 0 when the reply carries none.
Fetched get(const QUrl &url)
{
    QNetworkReply *reply = Network::shared()->http()->get(QNetworkRequest(url));
    waitUntil([&] { return reply->isFinished(); });
    Fetched out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->rawHeader("Content-Type"),
                reply->readAll()};
    reply->deleteLater();
    return out;
}

// A result without data, or a wait that times out, yields a default Data. A failure then shows up
// as missing members in the caller's checks, not as a hang.
template <typename Op>
typename Op::Data sendAndWait(const Op &operation)
{
    std::optional<typename Op::Data> data;
    Network::send(operation, [&](const GraphQLResult<typename Op::Data> &r) { data = r.data.value_or(typename Op::Data()); });
    EXPECT_TRUE(waitUntil([&] { return data.has_value(); }));
    return data.value_or(typename Op::Data());
}

} // namespace

TEST(FixtureService, PagesOfPhotosFollowTheCursors)
{
    ServiceTestScope scope;
    QStringList ids;
    std::optional<QString> after;
    int pages = 0;
    // Follows the after cursor until a page has none. The cap of ten pages stops a cursor chain
    // that never ends.
    do {
        const auto page = sendAndWait(PhotosQuery(after, {}, QString::fromLatin1(FixtureData::photosListId), PhotosFiltersInput{}))
                              .photos();
        ASSERT_TRUE(page && page->entries());
        const auto entries = *page->entries();
        for (const auto &entry : entries)
            ids << entry->id().value_or(QString());
        after = page->after();
        ++pages;
    } while (after && pages < 10);
    // The fixture's photos span exactly three pages.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(ids.size(), FixtureData::photoCount);
    // removeDuplicates returns the number of entries it removed, so 0 means that no id repeated
    // across pages.
    EXPECT_EQ(ids.removeDuplicates(), 0);
}

TEST(FixtureService, RandomPhotosAndReactionsPointAtFixturePictures)
{
    ServiceTestScope scope;
    const auto random = sendAndWait(RandomPhotosQuery(GraphQLStringList{QStringLiteral("random-1")}, 2,
                                                      GraphQLStringList{QStringLiteral("0,0,64,48")}))
                            .randomPhotos();
    ASSERT_TRUE(random);
    ASSERT_EQ(random->size(), 2);
    EXPECT_EQ(random->at(0)->id(), QStringLiteral("random-2"));
    const QString wp = random->at(0)->urls()->wp().value_or(QString());

    const auto reaction = sendAndWait(CreateReactionMutation(QStringLiteral("photo-02"), QStringLiteral("PICK"),
                                                             GraphQLStringList{QStringLiteral("0,0,32,16")}))
                              .createReaction();
    ASSERT_TRUE(reaction);
    const QString photoUrl = reaction->photoUrl().value_or(QString());

    // Each URL must serve a JPEG with the size given in its screens argument: 64×48 for the random
    // photo and 32×16 for the reaction.
    for (const auto &[url, size] : {std::pair{wp, QSize(64, 48)}, std::pair{photoUrl, QSize(32, 16)}}) {
        ASSERT_TRUE(url.startsWith(scope.base())) << url.toStdString();
        const Fetched picture = get(QUrl(url));
        EXPECT_EQ(picture.status, 200);
        EXPECT_EQ(picture.contentType, "image/jpeg");
        EXPECT_EQ(QImage::fromData(picture.body).size(), size) << url.toStdString();
        // A repeated fetch must return the same bytes, while different thumb names must return
        // different ones.
        EXPECT_EQ(get(QUrl(url)).body, picture.body) << "the same picture each time";
    }
    EXPECT_NE(get(scope.service.url(QStringLiteral("/img/thumb/a"))).body, get(scope.service.url(QStringLiteral("/img/thumb/b"))).body);
}

TEST(FixtureService, WebListsHavePages)
{
    ServiceTestScope scope;
    const Fetched page = get(scope.service.url(QStringLiteral("/web/") + QLatin1String(FixtureData::webAppListId)));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    EXPECT_TRUE(page.body.contains(FixtureData::webAppListId));
    // A path the fixture does not know answers 404.
    EXPECT_EQ(get(scope.service.url(QStringLiteral("/nowhere"))).status, 404);
}
