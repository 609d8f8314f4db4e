#include "FeedTestKit.h"
#include "FixtureData.h"
#include "ExpandListModel.h"
#include "PhotoListViewModel.h"
#include "QtPrinters.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

const QString photos = QString::fromLatin1(FixtureData::photosListId); // 12 photos, pages of 5
const QString empty = QStringLiteral("list-empty");                     // the service has none

// One page model over the fixture's lists.
class PhotoListViewModelTest : public ::testing::Test
{
protected:
    PhotoListViewModelTest() { scope.setLists({photos + u":photos", empty + u":photos"}); }

    // A page on screen (the popover shows it).
    std::unique_ptr<PhotoListViewModel> page(const QString &listId)
    {
        auto p = std::make_unique<PhotoListViewModel>();
        p->setListId(listId);
        p->setShown(true);
        return p;
    }
    bool firstPage(PhotoListViewModel &p)
    {
        p.feed()->fetch(false);
        return scope.settle(p.feed());
    }

    FeedScope scope;
};

} // namespace

// Blank until fetched, busy while loading, the server-busy view when a fetch brought nothing,
// the photos once there are some. "server_busy" is logged each time that view comes on screen.
TEST_F(PhotoListViewModelTest, StatesFollowTheFeed)
{
    using S = PhotoListViewModel::State;
    auto p = page(empty);
    QList<S> seen{p->state()};
    QObject::connect(p.get(), &PhotoListViewModel::stateChanged, [&] { seen << p->state(); });

    ASSERT_TRUE(firstPage(*p));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("server_busy")), 1);
    scope.passThrottle();
    p->retryAfterServerBusy();
    ASSERT_TRUE(scope.settle(p->feed()));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("server_busy")), 2);

    // A page made anew over a feed that fetched nothing shows the view, and reports it, at once.
    auto again = page(empty);
    EXPECT_EQ(again->state(), S::ServerBusy);
    EXPECT_EQ(scope.analytics.names(),
              QStringList({QStringLiteral("server_busy"), QStringLiteral("server_busy_try_again_tap"), QStringLiteral("server_busy"), QStringLiteral("server_busy")}));
    for (const auto &e : scope.analytics.events)
        EXPECT_EQ(e.second, AnalyticsParams({{QStringLiteral("did"), QString::fromLatin1(FeedScope::deviceId)}})) << e.first.toStdString();

    // Photos arrive for the feed.
    p->feed()->photoModel()->replace({feedPhoto(QStringLiteral("x"))});
    emit p->feed()->photosChanged();
    EXPECT_EQ(seen, QList<S>({S::Blank, S::Loading, S::ServerBusy, S::Loading, S::ServerBusy, S::Photos}));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("server_busy")), 3);
    EXPECT_EQ(page(QStringLiteral("never-fetched"))->state(), S::Blank);
}

// "server_busy" is logged each time the view comes on screen: the feed turning out empty while
// the popover shows, and each showing of the popover over such a feed; nothing while it is closed,
// nor for a showing over a feed with photos.
TEST_F(PhotoListViewModelTest, ServerBusyIsReportedAtEachShowing)
{
    auto p = page(empty);
    const auto reports = [&] { return scope.analytics.count(QStringLiteral("server_busy")); };
    p->setShown(false);
    ASSERT_TRUE(firstPage(*p));
    ASSERT_EQ(p->state(), PhotoListViewModel::ServerBusy);
    EXPECT_EQ(reports(), 0) << "closed: not on screen";
    const struct
    {
        bool shown;
        int reports;
    } steps[] = {{true, 1}, {true, 1}, {false, 1}, {true, 2}, {false, 2}, {true, 3}};
    for (const auto &s : steps) {
        p->setShown(s.shown);
        EXPECT_EQ(reports(), s.reports) << s.shown;
    }

    // Photos arrive: later showings report nothing.
    p->feed()->photoModel()->replace({feedPhoto(QStringLiteral("x"))});
    emit p->feed()->photosChanged();
    p->setShown(false);
    p->setShown(true);
    EXPECT_EQ(reports(), 3);
}

// The page asks for the first page 0.05 s after its first appearance, only for the current
// list, an empty feed and no load running; later appearances do nothing.
// Filters that match nothing turn a feed with photos into the empty look (the server-busy view),
// not into the old photos under the new filters; back to no filters, the photos return.
TEST_F(PhotoListViewModelTest, FiltersMatchingNothingShowTheEmptyLook)
{
    using S = PhotoListViewModel::State;
    auto p = page(photos);
    ASSERT_TRUE(firstPage(*p));
    ASSERT_EQ(p->state(), S::Photos);
    scope.passThrottle();
    scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(QStringLiteral("data.photos.entries"), QJsonArray()), 1);
    p->feed()->setFiltersAndRefetch({{QStringLiteral("orien"), QStringLiteral("po")}, {QStringLiteral("bri"), QStringLiteral("dark")}});
    EXPECT_EQ(p->state(), S::Photos) << "the old photos stay while the new page loads";
    ASSERT_TRUE(scope.settle(p->feed()));
    EXPECT_EQ(p->state(), S::ServerBusy);
    EXPECT_EQ(p->feed()->photoModel()->rowCount(), 0);

    scope.passThrottle();
    p->feed()->setFiltersAndRefetch({});
    ASSERT_TRUE(scope.settle(p->feed()));
    EXPECT_EQ(p->state(), S::Photos);
}

TEST_F(PhotoListViewModelTest, FirstAppearanceFetchesTheCurrentEmptyFeed)
{
    const struct
    {
        const char *label;
        QString listId;
        bool photosBefore;
        bool fetches;
    } cases[] = {
        {"current and empty", photos, false, true},
        {"not current", empty, false, false},
        {"current with photos", photos, true, false},
    };
    for (const auto &c : cases) {
        Shared<PhotosManagers>::reset();
        scope.service.clearRequests();
        scope.passThrottle();
        auto p = page(c.listId);
        if (c.photosBefore)
            p->feed()->photoModel()->replace({feedPhoto(QStringLiteral("x"))});
        p->firstAppear();
        p->firstAppear();
        EXPECT_EQ(p->appearCount(), 1) << c.label;
        scope.time.scheduler().advance(PhotoListViewModel::fetchOnAppearDelayMs - 1);
        EXPECT_FALSE(p->feed()->loading()) << c.label;
        scope.time.scheduler().advance(1);
        EXPECT_EQ(p->feed()->loading(), c.fetches) << c.label;
        ASSERT_TRUE(scope.settle(p->feed()));
        EXPECT_EQ(scope.pageRequests(), c.fetches ? QStringList{QStringLiteral("first")} : QStringList{}) << c.label;
    }
}

// The first appearance is the list's, once in the program's run: a page made again over the same
// list (the popover let its content go while closed) does not ask again for a first page that
// came back empty. But a list that became current while no page was there, its feed never
// fetched, is fetched by the page made again rather than left blank.
TEST_F(PhotoListViewModelTest, APageMadeAgainHasAppearedBefore)
{
    scope.lists->setCurrentListId(empty);
    auto first = page(empty);
    first->firstAppear();
    scope.time.scheduler().advance(PhotoListViewModel::fetchOnAppearDelayMs);
    ASSERT_TRUE(scope.settle(first->feed()));
    ASSERT_EQ(scope.pageRequests(), QStringList{QStringLiteral("first")});
    first.reset();

    scope.passThrottle();
    auto again = page(empty);
    again->firstAppear();
    scope.time.scheduler().advance(PhotoListViewModel::fetchOnAppearDelayMs);
    EXPECT_FALSE(again->feed()->loading());
    EXPECT_EQ(again->appearCount(), 1);
    EXPECT_EQ(scope.pageRequests(), QStringList{QStringLiteral("first")});

    auto notCurrent = page(photos);
    notCurrent->firstAppear();
    scope.time.scheduler().advance(PhotoListViewModel::fetchOnAppearDelayMs);
    EXPECT_FALSE(notCurrent->feed()->loading());
    notCurrent.reset();
    scope.lists->setCurrentListId(photos); // no page sees it
    auto remade = page(photos);
    remade->firstAppear();
    scope.time.scheduler().advance(PhotoListViewModel::fetchOnAppearDelayMs);
    EXPECT_TRUE(remade->feed()->loading()) << "a blank feed for the current list";
    ASSERT_TRUE(scope.settle(remade->feed()));
    EXPECT_EQ(remade->state(), PhotoListViewModel::Photos);
    EXPECT_EQ(remade->appearCount(), 1);
}

// Becoming the current list: an empty feed fetches its first page, one with photos only when
// its last request is an hour old, a loading one nothing.
TEST_F(PhotoListViewModelTest, BecomingCurrentFetchesOrFreshens)
{
    auto p = page(empty);
    auto shown = page(photos);
    ASSERT_TRUE(firstPage(*shown));
    scope.service.clearRequests();

    scope.passThrottle();
    scope.lists->setCurrentListId(empty); // empty feed: fetched
    EXPECT_TRUE(p->feed()->loading());
    scope.lists->setCurrentListId(photos);
    scope.lists->setCurrentListId(empty); // loading: no second request
    ASSERT_TRUE(scope.settle(p->feed()));
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), 1);

    scope.time.scheduler().advance(3598'000);
    scope.lists->setCurrentListId(photos); // photos fetched 3599 s ago: kept
    EXPECT_FALSE(shown->feed()->loading());
    scope.lists->setCurrentListId(empty); // still empty: fetched again
    ASSERT_TRUE(scope.settle(p->feed()));
    scope.time.scheduler().advance(1000);
    scope.lists->setCurrentListId(photos); // an hour: the first page again
    EXPECT_TRUE(shown->feed()->loading());
    ASSERT_TRUE(scope.settle(shown->feed()));
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), 3);
}

// The refresh tap: nothing while loading; otherwise counted and logged, and the feed's own
// one-second guard decides whether a request leaves.
TEST_F(PhotoListViewModelTest, FreshenIsGuardedByLoadingAndTheFeed)
{
    auto p = page(photos);
    p->freshen();
    EXPECT_TRUE(p->feed()->loading());
    p->freshen(); // loading: nothing
    EXPECT_EQ(p->reachTop(), 1);
    ASSERT_TRUE(scope.settle(p->feed()));
    p->freshen(); // the same second: counted, logged, no request
    EXPECT_EQ(p->reachTop(), 2);
    EXPECT_FALSE(p->feed()->loading());
    scope.passThrottle();
    p->freshen();
    ASSERT_TRUE(scope.settle(p->feed()));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("freshen_photos")), 3);
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first"), QStringLiteral("first")}));
}

// The anchor card (third from the end) and the end marker ask for the next page; every other
// card, and an end marker over no photos, asks for nothing.
TEST_F(PhotoListViewModelTest, AnchorCardAndEndMarkerAskForTheNextPage)
{
    auto p = page(photos);
    p->setEndMarkerVisible(true); // no photos yet: nothing
    p->setEndMarkerVisible(false);
    ASSERT_TRUE(firstPage(*p));
    EXPECT_EQ(p->feed()->anchor(), std::optional<QString>(QStringLiteral("photo-03")));
    scope.passThrottle();
    for (const char *id : {"photo-01", "photo-02", "photo-04", "photo-05"})
        p->loadMoreAtAnchor(QString::fromUtf8(id));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first")}));

    p->loadMoreAtAnchor(QStringLiteral("photo-03"));
    p->loadMoreAtAnchor(QStringLiteral("photo-03")); // loading: the feed refuses
    ASSERT_TRUE(scope.settle(p->feed()));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first"), QStringLiteral("after-5")}));
    EXPECT_EQ(p->feed()->anchor(), std::optional<QString>(QStringLiteral("photo-08")));

    scope.passThrottle();
    p->setEndMarkerVisible(true);
    p->setEndMarkerVisible(true); // still in view: no second ask
    ASSERT_TRUE(scope.settle(p->feed()));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first"), QStringLiteral("after-5"), QStringLiteral("after-10")}));
    EXPECT_EQ(p->feed()->photos().size(), 12);

    // Without a next-page cursor the end marker asks in vain.
    scope.passThrottle();
    p->setEndMarkerVisible(false);
    p->setEndMarkerVisible(true);
    EXPECT_FALSE(p->feed()->loading());
    EXPECT_EQ(scope.pageRequests().size(), 3);
}

// A refresh stamp scrolls the page to its top; a stamp equal to the last (the same second) does
// not.
TEST_F(PhotoListViewModelTest, ScrollsToTheTopOnANewRefreshStamp)
{
    auto p = page(photos);
    QSignalSpy scrolls(p.get(), &PhotoListViewModel::scrollToTop);
    const qint64 now = Clock::shared()->now();
    const struct
    {
        std::optional<qint64> stamp;
        int scrolls;
    } steps[] = {{now, 1}, {now, 1}, {now + 1, 2}, {std::nullopt, 3}, {std::nullopt, 3}, {now, 4}};
    for (const auto &s : steps) {
        p->feed()->setLastRefreshAt(s.stamp);
        EXPECT_EQ(scrolls.count(), s.scrolls);
    }
}

// The strip is shown on the first list's page alone, while the auto-changing wallpaper is on.
TEST_F(PhotoListViewModelTest, StripOnTheFirstListWhileAutoChanging)
{
    auto first = page(photos);
    auto second = page(empty);
    const struct
    {
        bool random;
        QStringList lists;
        bool first;
        bool second;
    } steps[] = {
        {false, {photos + u":photos", empty + u":photos"}, false, false},
        {true, {photos + u":photos", empty + u":photos"}, true, false},
        {true, {empty + u":photos", photos + u":photos"}, false, true},
        {false, {empty + u":photos", photos + u":photos"}, false, false},
    };
    for (const auto &s : steps) {
        scope.prefs().setIsRandomWallpaper(s.random);
        scope.setLists(s.lists);
        EXPECT_EQ(first->showsStrip(), s.first) << s.lists.join(u' ').toStdString() << s.random;
        EXPECT_EQ(second->showsStrip(), s.second) << s.lists.join(u' ').toStdString() << s.random;
    }
}

// The strip lives with the list, not with the page: a page made again gets the strip its
// predecessor showed, folded as the user left it; removed and placed again (the auto-changing
// wallpaper off and on) it starts afresh, by the settings of that moment.
TEST_F(PhotoListViewModelTest, TheStripOutlivesThePageWhilePlaced)
{
    scope.prefs().setIsRandomWallpaper(true);
    scope.realm->write([&] {
        for (const char *id : {"r1", "r2"})
            scope.realm->add(Photo::make({.id = QString::fromLatin1(id), .type = QStringLiteral("random")}));
    });
    auto first = page(photos);
    ExpandListModel *strip = first->strip();
    ASSERT_TRUE(strip);
    ASSERT_TRUE(first->showsStrip());
    strip->setLatestRandomPhotoIds({QStringLiteral("r1"), QStringLiteral("r2")});
    strip->setShown(true);
    ASSERT_EQ(strip->showCount(), 1);
    strip->toggleExpanded();
    ASSERT_EQ(strip->showCount(), 2);
    strip->setShown(false);
    first.reset(); // the popover's content let go

    auto again = page(photos);
    EXPECT_EQ(again->strip(), strip);
    EXPECT_EQ(strip->showCount(), 2);

    QSignalSpy replaced(again.get(), &PhotoListViewModel::stripChanged);
    scope.prefs().setIsRandomWallpaper(false);
    EXPECT_FALSE(again->showsStrip());
    EXPECT_FALSE(strip->shown()) << "its idle timer stops with it";
    scope.prefs().setIsShowStickyRandomWallpapers(false);
    scope.prefs().setIsRandomWallpaper(true);
    ASSERT_TRUE(again->showsStrip());
    EXPECT_EQ(replaced.count(), 1);
    ASSERT_NE(again->strip(), nullptr);
    EXPECT_EQ(again->strip()->showCount(), 0) << "afresh, by the sticky setting now off";
}

TEST(PhotoListViewModel, WebEntriesGetWebCards)
{
    const struct
    {
        QString type;
        bool web;
    } cases[] = {{QStringLiteral("web"), true}, {QStringLiteral("webapp"), true}, {QStringLiteral("photo"), false}, {QStringLiteral("random"), false}, {QString(), false}, {QStringLiteral("Web"), false}};
    for (const auto &c : cases)
        EXPECT_EQ(PhotoListViewModel::isWebEntry(c.type), c.web) << c.type.toStdString();
}
