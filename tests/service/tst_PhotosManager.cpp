#include "QtPrinters.h"

#include "Clock.h"
#include "FakeClock.h"
#include "FixtureData.h"
#include "PhotosManagers.h"
#include "RecordingAnalytics.h"
#include "ServiceTestKit.h"
#include "ServiceTestScope.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString listId = QString::fromLatin1(FixtureData::photosListId);

QStringList ids(const QList<PhotoPtr> &photos)
{
    QStringList out;
    for (const PhotoPtr &p : photos)
        out << p->id();
    return out;
}

QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Everything a refused call must leave alone.
struct Snapshot
{
    bool loading;
    QStringList photos;
    std::optional<QString> after, before, anchor;
    std::optional<qint64> lastRefreshAt, lastFetchedAt;
    explicit Snapshot(const PhotosManager &f)
        : loading(f.loading()), photos(ids(f.photos())), after(f.after()), before(f.before()), anchor(f.anchor()),
          lastRefreshAt(f.lastRefreshAt()), lastFetchedAt(f.lastFetchedAt())
    {
    }
    bool operator==(const Snapshot &) const = default;
};

// A feed of the photo list with the fixture service and fake time.
class FeedTest : public ::testing::Test
{
protected:
    ~FeedTest() override { Shared<PhotosManagers>::reset(); }

    qint64 now() const { return Clock::shared()->now(); }
    // Moves the clock past the one-second throttle.
    void nextSecond() { time.clock().advanceMs(1000); }
    bool settle()
    {
        return waitUntil([&] { return !feed->loading(); });
    }
    // Loads one scripted page (ids and "after" cursor) after a second has passed.
    void load(bool more, const QStringList &pageIds, const QJsonValue &after)
    {
        scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(QStringLiteral("data.photos"), Answer::page(pageIds, after)), 1);
        nextSecond();
        feed->fetch(more);
        ASSERT_TRUE(feed->loading());
        ASSERT_TRUE(settle());
    }

    ServiceTestScope scope;
    ScopedFakeTime time;
    std::unique_ptr<PhotosManager> feed = std::make_unique<PhotosManager>(listId);
};

} // namespace

// Throttle, then loading, then the cursor: a refused call changes nothing at all.
TEST_F(FeedTest, GuardsInOrderAndRefusedCallsChangeNothing)
{
    QSignalSpy refreshSpy(feed.get(), &PhotosManager::lastRefreshAtChanged);
    auto refused = [&](bool more, const char *why) {
        const Snapshot before(*feed);
        const int sent = int(scope.service.requests(QStringLiteral("Photos")).size());
        feed->fetch(more);
        EXPECT_EQ(Snapshot(*feed), before) << why;
        EXPECT_EQ(refreshSpy.size(), 0) << why;
        QCoreApplication::processEvents();
        EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), sent) << why;
    };

    refused(true, "next page of a new feed");
    EXPECT_EQ(feed->lastRefreshAt(), std::nullopt);

    scope.service.script(QStringLiteral("Photos"), FixtureFault::hold(), 1);
    const qint64 t0 = now();
    feed->fetch(false);
    EXPECT_TRUE(feed->loading());
    EXPECT_EQ(feed->lastRefreshAt(), t0);
    EXPECT_EQ(feed->lastFetchedAt(), t0);
    refreshSpy.clear();

    refused(false, "same second");
    nextSecond();
    refused(false, "still loading");
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
    scope.service.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(ids(feed->photos()), numbered(QStringLiteral("photo-0"), 1, 5));

    feed->fetch(false); // a second after the last request, nothing loading
    EXPECT_TRUE(feed->loading());
    EXPECT_EQ(feed->lastRefreshAt(), t0 + 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), 2);
}

// A clock set back counts as time elapsed: requests go on instead of waiting for it to catch up.
TEST_F(FeedTest, ThrottleOfOneSecond)
{
    const struct
    {
        const char *label;
        qint64 shiftMs;
        bool accepted;
    } cases[] = {
        {"same second", 0, false},
        {"rounds to the same second", 499, false},
        {"one second later", 1000, true},
        {"clock set back an hour", -3'600'000, true},
        {"clock set back a second", -1000, true},
    };
    for (const auto &c : cases) {
        PhotosManager f(listId);
        time.clock().setNow(1'800'000'000);
        f.fetch(false);
        ASSERT_TRUE(waitUntil([&] { return !f.loading(); })) << c.label;
        time.clock().advanceMs(c.shiftMs);
        f.fetch(false);
        EXPECT_EQ(f.loading(), c.accepted) << c.label;
        EXPECT_EQ(f.lastFetchedAt(), c.accepted ? now() : 1'800'000'000) << c.label;
        ASSERT_TRUE(waitUntil([&] { return !f.loading(); })) << c.label;
    }
}

// The page is published first; loading turns false one GUI-thread turn later.
TEST_F(FeedTest, LoadingEndsAfterThePageIsPublished)
{
    QList<bool> loadingWhenPublished;
    QObject::connect(feed.get(), &PhotosManager::photosChanged, [&] { loadingWhenPublished << feed->loading(); });
    feed->fetch(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(loadingWhenPublished, QList<bool>{true});
}

// The anchor is the third photo from the end when there are more than three and a next page.
TEST_F(FeedTest, AnchorIsTheThirdPhotoFromTheEnd)
{
    struct Step
    {
        bool more;
        QStringList ids;
        QJsonValue after;
    };
    const struct
    {
        const char *label;
        QList<Step> steps;
        std::optional<QString> anchor;
    } cases[] = {
        {"first page of 5", {{false, numbered(QStringLiteral("a"), 1, 5), QStringLiteral("c1")}}, QStringLiteral("a3")},
        {"first page of exactly 3", {{false, numbered(QStringLiteral("a"), 1, 3), QStringLiteral("c1")}}, std::nullopt},
        {"first page of 10", {{false, numbered(QStringLiteral("a"), 1, 10), QStringLiteral("c1")}}, QStringLiteral("a8")},
        {"next page of 3 after 20", {{false, numbered(QStringLiteral("a"), 1, 20), QStringLiteral("c1")}, {true, numbered(QStringLiteral("b"), 1, 3), QStringLiteral("c2")}}, QStringLiteral("b1")},
        {"last page without cursor",
         {{false, numbered(QStringLiteral("a"), 1, 10), QStringLiteral("c1")}, {true, numbered(QStringLiteral("b"), 1, 5), QJsonValue::Null}},
         QStringLiteral("a8")},
        {"first page without cursor", {{false, numbered(QStringLiteral("a"), 1, 10), QJsonValue::Null}}, std::nullopt},
    };
    for (const auto &c : cases) {
        feed = std::make_unique<PhotosManager>(listId);
        for (const Step &s : c.steps)
            load(s.more, s.ids, s.after);
        EXPECT_EQ(feed->anchor(), c.anchor) << c.label;
    }
}

// Pages are appended as they come, repeated photos included.
TEST_F(FeedTest, NextPagesAppendAndKeepDuplicates)
{
    load(false, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, QStringLiteral("c1"));
    load(true, {QStringLiteral("c"), QStringLiteral("d")}, QStringLiteral("c2"));
    EXPECT_EQ(ids(feed->photos()), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(feed->after(), QStringLiteral("c2"));
    EXPECT_EQ(feed->cursor(), std::nullopt); // paging goes by "after" alone
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).at(1).variables().value(QStringLiteral("after")), QStringLiteral("c1"));
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).at(1).variables().value(QStringLiteral("before")), QJsonValue::Null);
}

// An empty page or a failed request keeps the photos and cursors, so the next request asks again
// with the same cursor.
TEST_F(FeedTest, EmptyOrFailedPagesKeepWhatWasThere)
{
    for (const bool fails : {false, true}) {
        feed = std::make_unique<PhotosManager>(listId);
        load(false, numbered(QStringLiteral("a"), 1, 5), QStringLiteral("c1"));
        scope.service.clearRequests();
        if (fails) {
            scope.service.script(QStringLiteral("Photos"), FixtureFault::httpStatus(500), 3);
            time.scheduler().advance(1000);
            feed->fetch(true);
            walkRetries(time.scheduler(), scope.service, QStringLiteral("Photos"), {0, 500}, [&] { return !feed->loading(); });
        } else {
            load(true, {}, QStringLiteral("c9"));
        }
        EXPECT_EQ(ids(feed->photos()), numbered(QStringLiteral("a"), 1, 5)) << fails;
        EXPECT_EQ(feed->after(), QStringLiteral("c1")) << fails;
        EXPECT_EQ(feed->anchor(), QStringLiteral("a3")) << fails;
        load(true, {QStringLiteral("b1")}, QJsonValue::Null);
        EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).constLast().variables().value(QStringLiteral("after")), QStringLiteral("c1")) << fails;
        time.scheduler().advance(10'000);
    }
}

TEST_F(FeedTest, AnalyticsOnlyForNonEmptyPages)
{
    RecordingAnalytics analytics;
    load(false, {}, QStringLiteral("c1"));
    load(false, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("c1"));
    load(true, {}, QStringLiteral("c2"));
    load(true, {QStringLiteral("c")}, QStringLiteral("c2"));
    EXPECT_EQ(analytics.names(), QStringList({QStringLiteral("fetched_photos"), QStringLiteral("fetched_more_photos")}));
}

// New filters and a first page: the filtered page replaces the photos once it arrives.
TEST_F(FeedTest, FilteredFirstPageReplacesThePhotos)
{
    feed->fetch(false);
    ASSERT_TRUE(settle());
    feed->setFilters({{QStringLiteral("orien"), QStringLiteral("po")}});
    scope.service.script(QStringLiteral("Photos"), FixtureFault::hold(), 1);
    nextSecond();
    feed->fetch(false);
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
    EXPECT_EQ(ids(feed->photos()), numbered(QStringLiteral("photo-0"), 1, 5));
    scope.service.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(ids(feed->photos()), QStringList({QStringLiteral("photo-03"), QStringLiteral("photo-06"), QStringLiteral("photo-09"), QStringLiteral("photo-12")}));
    EXPECT_EQ(feed->after(), std::nullopt);
}

// Appending inserts rows; a new first page resets the model.
TEST_F(FeedTest, PhotoModelInsertsAppendedRows)
{
    QAbstractItemModelTester tester(feed->photoModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(feed->photoModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(feed->photoModel(), &QAbstractItemModel::modelReset);
    load(false, numbered(QStringLiteral("a"), 1, 5), QStringLiteral("c1"));
    load(true, numbered(QStringLiteral("b"), 1, 2), QStringLiteral("c2"));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 5);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 6);
    EXPECT_EQ(reset.size(), 1);
    load(false, numbered(QStringLiteral("c"), 1, 2), QStringLiteral("c3"));
    EXPECT_EQ(reset.size(), 2);

    const PhotoListModel *model = feed->photoModel();
    ASSERT_EQ(model->rowCount(), 2);
    const QHash<int, QByteArray> roles = model->roleNames();
    const QModelIndex first = model->index(0, 0);
    EXPECT_EQ(model->data(first, roles.key("photoId")), QStringLiteral("c1"));
    EXPECT_EQ(model->data(first, roles.key("thumbUrl")), QStringLiteral("http://127.0.0.1/t/c1"));
    EXPECT_EQ(model->data(first, roles.key("photoWidth")), 1920);
    EXPECT_EQ(feed->photoCount(), 2);
}

TEST(PhotosManagers, OneFeedPerListForTheLifeOfTheProcess)
{
    PhotosManagers *registry = PhotosManagers::shared();
    PhotosManager *a = registry->manager(QStringLiteral("list-a"));
    EXPECT_EQ(registry->manager(QStringLiteral("list-a")), a);
    PhotosManager *b = registry->manager(QStringLiteral("list-b"));
    EXPECT_NE(b, a);
    EXPECT_EQ(b->listId(), QStringLiteral("list-b"));
    EXPECT_TRUE(b->photos().isEmpty());
    EXPECT_FALSE(b->loading());
    EXPECT_EQ(b->lastFetchedAt(), std::nullopt);
    EXPECT_EQ(registry->managers().size(), 2);
    Shared<PhotosManagers>::reset();
}

// A new choice of filters always ends in exactly one first page of the new query: at once when
// the feed is idle, once the second has passed when it is throttled, and after the answer of the
// old query (which is dropped, not appended) when it is loading.
TEST_F(FeedTest, NewFiltersFetchOneFirstPageOfTheNewQuery)
{
    const QStringList portrait{QStringLiteral("photo-03"), QStringLiteral("photo-06"), QStringLiteral("photo-09"), QStringLiteral("photo-12")};
    const QVariantMap filters{{QStringLiteral("orien"), QStringLiteral("po")}};
    enum State { Idle, Throttled, LoadingNextPage };
    for (const State state : {Idle, Throttled, LoadingNextPage}) {
        feed = std::make_unique<PhotosManager>(listId);
        time.scheduler().advance(2000);
        feed->fetch(false);
        ASSERT_TRUE(settle()) << state;
        ASSERT_EQ(feed->after(), QStringLiteral("after-5"));
        if (state != Throttled)
            time.scheduler().advance(1000);
        if (state == LoadingNextPage) {
            scope.service.script(QStringLiteral("Photos"), FixtureFault::hold(), 1);
            feed->fetch(true);
            ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; })) << state;
        }
        scope.service.clearRequests();

        feed->setFiltersAndRefetch(filters);
        EXPECT_EQ(feed->filters(), filters) << state;
        EXPECT_TRUE(feed->loading()) << state;
        EXPECT_EQ(feed->after(), std::nullopt) << state;
        EXPECT_EQ(feed->anchor(), std::nullopt) << state;

        if (state == LoadingNextPage) {
            const qsizetype waits = retryDelays(time.scheduler()).size();
            scope.service.release();
            // The old query's next page arrives and is dropped; the new first page waits for the
            // throttle's second.
            ASSERT_TRUE(waitUntil([&] { return retryDelays(time.scheduler()).size() > waits; })) << state;
            EXPECT_EQ(ids(feed->photos()), numbered(QStringLiteral("photo-0"), 1, 5)) << state;
            EXPECT_TRUE(feed->loading()) << state;
        }
        if (state != Idle) {
            QCoreApplication::processEvents();
            EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), 0) << state;
            time.scheduler().advance(1000);
        }
        ASSERT_TRUE(settle()) << state;
        EXPECT_EQ(ids(feed->photos()), portrait) << state;
        const auto sent = scope.service.requests(QStringLiteral("Photos"));
        ASSERT_EQ(sent.size(), 1) << state;
        EXPECT_EQ(sent.first().variables().value(QStringLiteral("filters")), QJsonObject({{QStringLiteral("orien"), QStringLiteral("po")}})) << state;
        EXPECT_EQ(sent.first().variables().value(QStringLiteral("after")), QJsonValue::Null) << state;
        EXPECT_EQ(feed->lastRefreshAt(), now()) << state;
    }
}

// The first page of new filters is what the feed shows, even when it is empty or fails: the
// photos of the old filters never stay on show under the new choice. A refresh with unchanged
// filters that comes back empty still keeps what was there.
TEST_F(FeedTest, NewFiltersShowTheirResultEvenWhenEmpty)
{
    enum Outcome { EmptyPage, Failure, UnchangedFilters };
    for (const Outcome outcome : {EmptyPage, Failure, UnchangedFilters}) {
        feed = std::make_unique<PhotosManager>(listId);
        time.scheduler().advance(2000);
        feed->fetch(false);
        ASSERT_TRUE(settle()) << outcome;
        ASSERT_EQ(feed->photoCount(), 5);
        QSignalSpy photosChanged(feed.get(), &PhotosManager::photosChanged);
        time.scheduler().advance(2000);
        scope.service.clearRequests();

        if (outcome == Failure) {
            scope.service.script(QStringLiteral("Photos"), FixtureFault::httpStatus(500), 3);
            feed->setFiltersAndRefetch({{QStringLiteral("orien"), QStringLiteral("po")}});
            walkRetries(time.scheduler(), scope.service, QStringLiteral("Photos"), {0, 500}, [&] { return !feed->loading(); });
        } else {
            scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(QStringLiteral("data.photos"), Answer::page({}, QJsonValue::Null)), 1);
            if (outcome == EmptyPage) {
                feed->setFiltersAndRefetch({{QStringLiteral("orien"), QStringLiteral("po")}, {QStringLiteral("bri"), QStringLiteral("dark")}});
            } else {
                feed->fetch(false);
            }
        }
        ASSERT_TRUE(settle()) << outcome;
        if (outcome == UnchangedFilters) {
            EXPECT_EQ(feed->photoCount(), 5);
            EXPECT_EQ(photosChanged.count(), 0);
            continue;
        }
        EXPECT_EQ(feed->photoCount(), 0) << outcome;
        EXPECT_EQ(feed->photoModel()->rowCount(), 0) << outcome;
        EXPECT_EQ(photosChanged.count(), 1) << outcome;
        EXPECT_EQ(feed->after(), std::nullopt) << outcome;

        // Back to no filters: the whole feed comes back.
        time.scheduler().advance(2000);
        feed->setFiltersAndRefetch({});
        ASSERT_TRUE(settle()) << outcome;
        EXPECT_EQ(ids(feed->photos()), numbered(QStringLiteral("photo-0"), 1, 5)) << outcome;
    }
}

// Filters changed twice while an answer is out: one first page, with the last choice.
TEST_F(FeedTest, TwoChangesWhileLoadingSendTheLastChoiceOnce)
{
    scope.service.script(QStringLiteral("Photos"), FixtureFault::hold(), 1);
    feed->fetch(false);
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
    feed->setFiltersAndRefetch({{QStringLiteral("orien"), QStringLiteral("po")}});
    feed->setFiltersAndRefetch({{QStringLiteral("orien"), QStringLiteral("po")}, {QStringLiteral("bri"), QStringLiteral("dark")}});
    const qsizetype waits = retryDelays(time.scheduler()).size();
    scope.service.release();
    ASSERT_TRUE(waitUntil([&] { return retryDelays(time.scheduler()).size() > waits; }));
    EXPECT_TRUE(feed->photos().isEmpty()); // the unfiltered answer is not shown
    time.scheduler().advance(1000);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ids(feed->photos()), QStringList({QStringLiteral("photo-06"), QStringLiteral("photo-12")}));
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), 2);
}

// A page's answer and a new choice of filters handled in the same turn: the answer's end of
// loading belongs to its own request, not to the new query's, whether that request went out at
// once or waits for the throttle's second. The feed shows as loading until the new page is in, and
// a fetch meanwhile starts no second request.
TEST_F(FeedTest, AnAnswerEndsTheLoadingOfItsOwnRequestOnly)
{
    const QStringList portrait{QStringLiteral("photo-03"), QStringLiteral("photo-06"), QStringLiteral("photo-09"), QStringLiteral("photo-12")};
    for (const bool throttled : {false, true}) {
        SCOPED_TRACE(throttled ? "the new request waits for the throttle" : "the new request goes out at once");
        feed = std::make_unique<PhotosManager>(listId);
        time.scheduler().advance(2000);
        scope.service.clearRequests();
        scope.service.script(QStringLiteral("Photos"), FixtureFault::hold(), 2);
        feed->fetch(false);
        ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
        if (!throttled)
            time.scheduler().advance(1000);

        QObject receiver;
        bool changed = false;
        QObject::connect(feed.get(), &PhotosManager::photosChanged, &receiver, [&] {
            if (!std::exchange(changed, true))
                feed->setFiltersAndRefetch({{QStringLiteral("orien"), QStringLiteral("po")}});
        });
        scope.service.release();
        ASSERT_TRUE(waitUntil([&] { return changed; }));
        QCoreApplication::processEvents(); // the answer's queued end of loading
        EXPECT_TRUE(feed->loading());

        time.scheduler().advance(1000);
        const std::optional<qint64> fetchedAt = feed->lastFetchedAt();
        feed->fetch(false);
        EXPECT_EQ(feed->lastFetchedAt(), fetchedAt) << "refused while the new query loads";
        ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(feed->loading());

        scope.service.release();
        ASSERT_TRUE(settle());
        EXPECT_EQ(ids(feed->photos()), portrait);
        EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), 2);
    }
}
