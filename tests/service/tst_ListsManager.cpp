/*
 * Tests ListsManager together with the network fetch it relies on. It starts from the stored lists
 * ordered by position, shows a fetched result and replaces the stored lists with it in one
 * transaction, and refreshes at most hourly with the stamp taken before the request. The file also
 * covers the retry and parsing of `Network::fetchLists`, freshening the current list's photo feed,
 * reaching the shared managers from QML, and the stored-photo filter. The ListsTest fixture
 * provides the database, the scripted service and controllable time for each test, and resets the
 * shared photo managers afterwards.
 */
#include "QtPrinters.h"

#include "AppNotificationCenter.h"
#include "Clock.h"
#include "FakeClock.h"
#include "FixtureData.h"
#include "ListsManager.h"
#include "PhotosManagers.h"
#include "ScopedRealm.h"
#include "ServiceTestKit.h"
#include "ServiceTestScope.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The two values a test list needs: its id and its position.
struct L
{
    QString id;
    qint64 position;
};

// Makes unmanaged lists named "Name " followed by the id, of type "photos" and with an empty link.
QList<ListPtr> make(const QList<L> &lists)
{
    QList<ListPtr> out;
    for (const L &l : lists)
        out << LIST::make(l.id, u"Name " + l.id, QStringLiteral("photos"), QString(), l.position);
    return out;
}

QStringList ids(const QList<ListPtr> &lists)
{
    QStringList out;
    for (const ListPtr &l : lists)
        out << l->id();
    return out;
}

// Runs a raw SQL statement on the database handle and fails the test with SQLite's message if it
// is not accepted.
void sql(sqlite3 *db, const char *statement)
{
    ASSERT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// A database, the fixture service and fake time; the lists manager is made by each test.
class ListsTest : public ::testing::Test
{
protected:
    // Resets the shared photo managers so that feeds made by one test do not carry into the next.
    ~ListsTest() override { Shared<PhotosManagers>::reset(); }

    // Adds all the given lists in a single write and fails the test if the write is rejected.
    void store(const QList<L> &lists)
    {
        ASSERT_TRUE(realm->write([&] {
            for (const ListPtr &l : make(lists))
                realm->add(l);
        }));
    }
    QStringList storedIds() { return ids(realm->objects<LIST>()); }
    // Returns whether `loading()` ended within `waitUntil`'s wait, so callers can `ASSERT` on it.
    bool settle(const ListsManager &m)
    {
        return waitUntil([&] { return !m.loading(); });
    }
    // In seconds: the tests move time with `setNow(stamp + 3600)` for an hour and with
    // `advanceMs(seconds * 1000)`.
    qint64 now() const { return Clock::shared()->now(); }

    ScopedRealm realm;
    ServiceTestScope scope;
    ScopedFakeTime time;
};

} // namespace

TEST_F(ListsTest, StartsWithTheStoredListsByPosition)
{
    const struct
    {
        const char *label;
        QList<L> stored;
        QStringList shown;
    } cases[] = {
        {"none", {}, {}},
        {"positions 3, 1, 2", {{QStringLiteral("a"), 3}, {QStringLiteral("b"), 1}, {QStringLiteral("c"), 2}}, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}},
        {"equal positions keep the stored order", {{QStringLiteral("x"), 2}, {QStringLiteral("y"), 1}, {QStringLiteral("z"), 1}}, {QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("x")}},
    };
    for (const auto &c : cases) {
        // Each case clears the stored lists first, because the database is shared by every
        // iteration of the loop.
        realm->write([&] { LIST::deleteAll(realm.realm()); });
        store(c.stored);
        ListsManager manager(realm.realm());
        EXPECT_EQ(ids(manager.lists()), c.shown) << c.label;
        // With no lists the current id is an empty string, not a null QString, as the next check
        // requires.
        EXPECT_EQ(manager.currentListId(), c.shown.value(0, QStringLiteral(""))) << c.label;
        EXPECT_FALSE(manager.currentListId().isNull()) << c.label;
        // The manager publishes unmanaged copies, not the database records themselves.
        for (const ListPtr &l : manager.lists())
            EXPECT_FALSE(l->isManaged()) << c.label;
    }
}

// A non-empty result is shown by position (stable), keeps the current list when it is still
// there and replaces the stored lists; none or an empty one only ends the loading.
TEST_F(ListsTest, AppliesAFetchedResult)
{
    // `current` is the selection before the result arrives. `fetched` empty as an optional means
    // no answer, while an empty list means an answer with no lists. `currentAfter` falls back to
    // the first shown list when the old selection is gone.
    const struct
    {
        const char *label;
        QString current;
        std::optional<QList<L>> fetched;
        QStringList shown;
        QString currentAfter;
    } cases[] = {
        {"equal positions keep the answer's order", QStringLiteral(""), QList<L>{{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 1}}, {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}, QStringLiteral("B")},
        {"current list moved", QStringLiteral("s2"), QList<L>{{QStringLiteral("s2"), 9}, {QStringLiteral("n"), 1}}, {QStringLiteral("n"), QStringLiteral("s2")}, QStringLiteral("s2")},
        {"current list gone", QStringLiteral("s1"), QList<L>{{QStringLiteral("n"), 4}, {QStringLiteral("m"), 3}}, {QStringLiteral("m"), QStringLiteral("n")}, QStringLiteral("m")},
        {"empty answer", QStringLiteral("s2"), QList<L>{}, {QStringLiteral("s1"), QStringLiteral("s2")}, QStringLiteral("s2")},
        {"no answer", QStringLiteral("s2"), std::nullopt, {QStringLiteral("s1"), QStringLiteral("s2")}, QStringLiteral("s2")},
    };
    for (const auto &c : cases) {
        realm->write([&] { LIST::deleteAll(realm.realm()); });
        store({{QStringLiteral("s1"), 1}, {QStringLiteral("s2"), 2}});
        ListsManager manager(realm.realm());
        // Setting loading first lets the test see that applying a result, or no result, always
        // clears it.
        manager.setCurrentListId(c.current);
        manager.setLoading(true);
        const QStringList storedBefore = storedIds();

        manager.applyFetchedLists(c.fetched ? std::optional(make(*c.fetched)) : std::nullopt);
        EXPECT_FALSE(manager.loading()) << c.label;
        EXPECT_EQ(ids(manager.lists()), c.shown) << c.label;
        EXPECT_EQ(manager.currentListId(), c.currentAfter) << c.label;
        // Applying a result never sets the held `current` object. The selection is carried by
        // `currentListId` alone.
        EXPECT_EQ(manager.current(), nullptr) << c.label; // the selection is currentListId alone
        // Stored lists are replaced only by a non-empty answer, and then hold the answer's ids in
        // the answer's order, not sorted by position.
        QStringList expectedStored = storedBefore;
        if (c.fetched && !c.fetched->isEmpty()) {
            expectedStored.clear();
            for (const L &l : *c.fetched)
                expectedStored << l.id;
        }
        EXPECT_EQ(storedIds(), expectedStored) << c.label;
    }
}

// Deleting the stored lists and adding the fetched ones is one transaction: when a list cannot
// be stored, the lists stored before are all still there.
TEST_F(ListsTest, StoredListsAreReplacedInOneTransaction)
{
    store({{QStringLiteral("old1"), 1}, {QStringLiteral("old2"), 2}});
    ListsManager manager(realm.realm());
    // A temporary trigger aborts any insert of id "bad", so storing the second fetched list fails
    // partway through the replacement.
    sql(realm->handle(), "CREATE TEMP TRIGGER refuse BEFORE INSERT ON LIST WHEN NEW.id = 'bad'"
                         " BEGIN SELECT RAISE(ABORT, 'no room'); END");
    manager.applyFetchedLists(make({{QStringLiteral("new"), 1}, {QStringLiteral("bad"), 2}}));
    // The fetched lists are still shown even though storing them failed. Only the database keeps
    // the old ones.
    EXPECT_EQ(ids(manager.lists()), QStringList({QStringLiteral("new"), QStringLiteral("bad")}));
    EXPECT_EQ(storedIds(), QStringList({QStringLiteral("old1"), QStringLiteral("old2")}));

    // With the trigger gone, "old2" comes back with new fields and is updated in place rather than
    // duplicated. The stored order follows the answer: old2, then new.
    sql(realm->handle(), "DROP TRIGGER refuse");
    auto renamed = LIST::make(QStringLiteral("old2"), QStringLiteral("Renamed"), QStringLiteral("web"), QStringLiteral("https://example.test/"), 7);
    manager.applyFetchedLists(QList<ListPtr>{renamed, LIST::make(QStringLiteral("new"), QStringLiteral("New"), QStringLiteral("photos"), QString(), 1)});
    EXPECT_EQ(storedIds(), QStringList({QStringLiteral("old2"), QStringLiteral("new")}));
    const ListPtr stored = realm->object<LIST>(QStringLiteral("old2"));
    EXPECT_EQ(stored->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(stored->type(), QStringLiteral("web"));
    EXPECT_EQ(stored->link(), QStringLiteral("https://example.test/"));
    EXPECT_EQ(stored->position(), 7);
    EXPECT_FALSE(manager.lists().at(1)->isManaged()); // published copies, not the stored records

    // After reopening, a new manager reads the stored lists sorted by position: "new" at 1 comes
    // before "old2" at 7.
    realm.reopen(); // the next launch shows them
    EXPECT_EQ(ids(ListsManager(realm.realm()).lists()), QStringList({QStringLiteral("new"), QStringLiteral("old2")}));
}

// `refresh` starts loading and stamps the current time at once, before any answer arrives.
TEST_F(ListsTest, RefreshFetchesFromTheService)
{
    ListsManager manager(realm.realm());
    const qint64 t0 = now();
    manager.refresh();
    EXPECT_TRUE(manager.loading());
    EXPECT_EQ(manager.lastFetchAt(), t0);
    ASSERT_TRUE(settle(manager));

    const QStringList fetched{QString::fromLatin1(FixtureData::photosListId), QString::fromLatin1(FixtureData::webListId), QString::fromLatin1(FixtureData::webAppListId)};
    EXPECT_EQ(ids(manager.lists()), fetched);
    EXPECT_EQ(manager.currentListId(), QString::fromLatin1(FixtureData::photosListId));
    EXPECT_EQ(storedIds(), fetched);
    EXPECT_TRUE(realm->object<LIST>(QString::fromLatin1(FixtureData::photosListId))->link().isEmpty());
    // A web list's link is the service base followed by its path. The photos list has no link.
    EXPECT_EQ(realm->object<LIST>(QString::fromLatin1(FixtureData::webListId))->link(), scope.base() + u"/web/list-web");
    // Reads the lists through the "lists" property as views see them: a list of maps carrying id,
    // name and position.
    const QVariantMap shown = manager.property("lists").toList().value(1).toMap();
    EXPECT_EQ(shown.value(QStringLiteral("id")), QString::fromLatin1(FixtureData::webListId));
    EXPECT_EQ(shown.value(QStringLiteral("name")), QStringLiteral("Stories"));
    EXPECT_EQ(shown.value(QStringLiteral("position")).toLongLong(), 2);
}

// Hourly: 3599 s after the stamp nothing, 3600 s a fetch; a clock set back counts as elapsed.
TEST_F(ListsTest, RefreshOncePerHour)
{
    // Each case fetches once, sets the clock relative to that stamp and refreshes again. Going
    // back 60 s counts as elapsed, so it fetches too.
    const struct
    {
        const char *label;
        qint64 afterSeconds;
        bool fetches;
    } cases[] = {
        {"3599 s", 3599, false},
        {"3600 s", 3600, true},
        {"clock set back", -60, true},
    };
    for (const auto &c : cases) {
        ListsManager manager(realm.realm());
        manager.refresh();
        ASSERT_TRUE(settle(manager));
        const qint64 stamp = manager.lastFetchAt();
        // Clears the recorded requests so that only the second refresh's request is counted.
        scope.service.clearRequests();
        time.clock().setNow(stamp + c.afterSeconds);
        manager.refresh();
        EXPECT_EQ(manager.loading(), c.fetches) << c.label;
        EXPECT_EQ(manager.lastFetchAt(), c.fetches ? stamp + c.afterSeconds : stamp) << c.label;
        ASSERT_TRUE(settle(manager));
        EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), c.fetches ? 1 : 0) << c.label;
        // Moves the clock 10 000 s past the stamp, so the next case's first refresh is not held
        // back by this stamp.
        time.clock().setNow(stamp + 10'000);
    }
}

// The stamp comes before the request: a failed fetch is tried again an hour later, not at the
// next tick; a running fetch is never doubled.
TEST_F(ListsTest, FailedFetchWaitsForTheNextHour)
{
    ListsManager manager(realm.realm());
    // The service answers HTTP 500 three times, exhausting all three attempts of one fetch.
    scope.service.script(QStringLiteral("Lists"), FixtureFault::httpStatus(500), 3);
    const qint64 t0 = now();
    manager.refresh();
    // The second `refresh` while loading starts nothing: the request count stays at three, one
    // fetch's attempts.
    manager.refresh();
    // Steps the scheduler through the retry pauses of 0 and 500 ms until loading ends.
    walkRetries(time.scheduler(), scope.service, QStringLiteral("Lists"), {0, 500}, [&] { return !manager.loading(); });
    EXPECT_TRUE(manager.lists().isEmpty());
    EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), 3);

    // The stamp was taken at t0 even though the fetch failed. At 3599 s nothing starts, and at
    // 3600 s the fetch is tried again and gets the three fixture lists.
    time.clock().setNow(t0 + 3599);
    manager.refresh();
    EXPECT_FALSE(manager.loading());
    time.clock().setNow(t0 + 3600);
    manager.refresh();
    EXPECT_TRUE(manager.loading());
    ASSERT_TRUE(settle(manager));
    EXPECT_EQ(manager.lists().size(), 3);
}

// One element of an answer with a field of another type fails the whole fetch: the stored lists
// stay as they were, none of them deleted by a replacement that lacks it.
TEST_F(ListsTest, AMalformedElementKeepsTheStoredLists)
{
    store({{QString::fromLatin1(FixtureData::photosListId), 1}, {QStringLiteral("kept"), 2}});
    ListsManager manager(realm.realm());
    // The second element's position becomes text, so every attempt fails validation and all three
    // are spent.
    scope.service.script(QStringLiteral("Lists"), FixtureFault::setField(QStringLiteral("data.lists.1.position"), QStringLiteral("second")));
    manager.refresh();
    walkRetries(time.scheduler(), scope.service, QStringLiteral("Lists"), {0, 500}, [&] { return !manager.loading(); });
    EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), 3);
    EXPECT_EQ(storedIds(), QStringList({QString::fromLatin1(FixtureData::photosListId), QStringLiteral("kept")}));
    // The shown lists come from storage, in the same order as the stored ids.
    EXPECT_EQ(ids(manager.lists()), storedIds());
}

TEST_F(ListsTest, NotificationAndFetchNowStartAFetch)
{
    ListsManager manager(realm.realm());
    // Posting the refresh notification starts a fetch at once, without a call on the manager.
    AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ListsShouldRefresh));
    EXPECT_TRUE(manager.loading());
    ASSERT_TRUE(settle(manager));
    const qint64 stamp = manager.lastFetchAt();

    // `fetchNow` ignores the hourly stamp and leaves it unchanged, as the following checks show.
    manager.fetchNow(); // whatever the hourly stamp says, and without touching it
    EXPECT_TRUE(manager.loading());
    ASSERT_TRUE(settle(manager));
    EXPECT_EQ(manager.lastFetchAt(), stamp);
    EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), 2);
}

// At most three attempts (0 and 0.5 s apart), only one with `noRetry`; nothing is logged.
TEST_F(ListsTest, FetchListsRetries)
{
    // `failures` is how many times the service answers with a GraphQL error. `pauses` are the
    // retry gaps in milliseconds that `walkRetries` steps through. `lists` is whether the callback
    // finally receives lists.
    const struct
    {
        int failures;
        bool noRetry;
        QList<qint64> pauses;
        int requests;
        bool lists;
    } cases[] = {
        {1, false, {0}, 2, true},
        {2, false, {0, 500}, 3, true},
        {3, false, {0, 500}, 3, false},
        {1, true, {}, 1, false},
    };
    for (const auto &c : cases) {
        // Each case gets its own service scope, clock and log capture, so request counts and log
        // lines do not leak between cases.
        ServiceTestScope service;
        ScopedFakeTime fakeTime;
        NetLogCapture log;
        service.service.script(QStringLiteral("Lists"), FixtureFault::graphQLErrors(QStringLiteral("busy")), c.failures);
        QList<std::optional<QList<ListPtr>>> results;
        Network::fetchLists(0, c.noRetry, [&](const auto &lists) { results << lists; });
        walkRetries(fakeTime.scheduler(), service.service, QStringLiteral("Lists"), c.pauses, [&] { return !results.isEmpty(); });
        // Running the scheduler 10 s further and processing events shows that the callback ran
        // exactly once and no late attempt followed.
        fakeTime.scheduler().advance(10'000);
        QCoreApplication::processEvents();
        EXPECT_EQ(results.size(), 1) << c.failures;
        EXPECT_EQ(results.value(0).has_value(), c.lists) << c.failures;
        EXPECT_EQ(service.service.requests(QStringLiteral("Lists")).size(), c.requests) << c.failures;
        // A retry leaves no log line starting with "retry".
        EXPECT_TRUE(NetLogCapture::starting(QStringLiteral("retry")).isEmpty()) << c.failures;
    }
}

// Elements that cannot become a list are skipped; an answer without "lists" gives none at once.
TEST_F(ListsTest, FetchListsReadsTheAnswer)
{
    // Besides the valid "a" and "c", the answer holds a null element, one with a null id, one with
    // an empty id and one with a null position. Each of those four is skipped rather than failing
    // the fetch.
    const QJsonArray answer{
        Answer::list(QStringLiteral("a"), 2, QStringLiteral("https://example.test/a")), QJsonValue::Null, Answer::list(QJsonValue::Null, 1),
        Answer::list(QStringLiteral(""), 1), Answer::list(QStringLiteral("b"), QJsonValue::Null), Answer::list(QStringLiteral("c"), 1),
    };
    QList<std::optional<QList<ListPtr>>> results;
    scope.service.script(QStringLiteral("Lists"), FixtureFault::setField(QStringLiteral("data.lists"), answer), 1);
    Network::fetchLists(0, false, [&](const auto &lists) { results << lists; });
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    // A null "lists" root makes the callback receive none, without retrying.
    scope.service.script(QStringLiteral("Lists"), FixtureFault::nullRoot(), 1);
    Network::fetchLists(0, false, [&](const auto &lists) { results << lists; });
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    ASSERT_TRUE(results.at(0));
    EXPECT_EQ(ids(*results.at(0)), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(results.at(0)->at(0)->link(), QStringLiteral("https://example.test/a"));
    EXPECT_TRUE(results.at(0)->at(1)->link().isEmpty());
    // The link is empty when the answer has none, and the name is the one the answer builder
    // gives, "Name c".
    EXPECT_EQ(results.at(0)->at(1)->name(), QStringLiteral("Name c"));
    EXPECT_EQ(results.at(1), std::nullopt);
    // Advancing 10 s shows that neither answer led to a retry: two requests in all.
    time.scheduler().advance(10'000);
    EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), 2);
}

// The current feed asks for its first page when it never fetched or its last request is an
// hour old (a clock set back counts as elapsed).
TEST_F(ListsTest, FreshenCurrentList)
{
    // `lastFetchedAgo` is how long before freshening the feed last fetched. It is empty for a feed
    // that never fetched and negative for a stamp in the future.
    const struct
    {
        const char *label;
        std::optional<qint64> lastFetchedAgo;
        bool fetches;
    } cases[] = {
        {"never fetched", std::nullopt, true},
        {"3599 s ago", 3599, false},
        {"3600 s ago", 3600, true},
        {"in the future", -120, true},
    };
    // A single stored list makes it the current list of every manager created below.
    store({{QString::fromLatin1(FixtureData::photosListId), 1}});
    for (const auto &c : cases) {
        // A fresh set of shared feeds for each case, so no stamp or photos carry over.
        Shared<PhotosManagers>::reset();
        ListsManager manager(realm.realm());
        PhotosManager *feed = PhotosManagers::shared()->manager(QString::fromLatin1(FixtureData::photosListId));
        if (c.lastFetchedAgo) {
            feed->fetch(false);
            ASSERT_TRUE(waitUntil([&] { return !feed->loading(); })) << c.label;
            // Moves the clock by the case's age after the fetch, so the feed's last fetch lies
            // that far in the past.
            time.clock().advanceMs(*c.lastFetchedAgo * 1000);
        }
        const std::optional<qint64> before = feed->lastFetchedAt();
        manager.freshenCurrentList();
        EXPECT_EQ(feed->loading(), c.fetches) << c.label;
        // A fetch that starts stamps the feed with the current time at once. Otherwise the stamp
        // stays as it was.
        EXPECT_EQ(feed->lastFetchedAt(), c.fetches ? std::optional(now()) : before) << c.label;
        ASSERT_TRUE(waitUntil([&] { return !feed->loading(); })) << c.label;
        // The feed holds a page of photos whenever it fetched in this case, before freshening or
        // because of it.
        EXPECT_EQ(feed->photos().size(), c.fetches || c.lastFetchedAgo ? FixtureData::pageSize : 0) << c.label;
        time.clock().advanceMs(10'000'000);
    }
}

// With no list known there is no current feed: freshening asks the service for nothing.
TEST_F(ListsTest, FreshenWithoutListsAsksNothing)
{
    ListsManager manager(realm.realm());
    // Nothing is stored, so the current list id is empty.
    ASSERT_TRUE(manager.currentListId().isEmpty());
    manager.freshenCurrentList();
    time.scheduler().advance(10'000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scope.service.requests(QStringLiteral("Photos")).isEmpty());
    // Freshening with an empty id must not even create a feed for "".
    EXPECT_FALSE(PhotosManagers::shared()->managers().contains(QString())) << "no feed is made for list \"\"";
}

// Views take the shared managers, not instances of their own.
TEST_F(ListsTest, ViewsReachTheSharedManagers)
{
    store({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The QML singletons `ListsManager` and `PhotosManagers` come from the module import. The view
    // binds the current id, the held list, the list count and the feed for the current id.
    component.setData(R"(
        import QtQml
        import Orvane.Service
        QtObject {
            property string current: ListsManager.currentListId
            property string held: ListsManager.current ? ListsManager.current.id : "none"
            property int count: ListsManager.lists.length
            property PhotosManager feed: PhotosManagers.manager(current)
        })", QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("current"), QStringLiteral("a"));
    EXPECT_EQ(view->property("count"), 2);
    EXPECT_EQ(view->property("feed").value<PhotosManager *>(), PhotosManagers::shared()->manager(QStringLiteral("a")));

    // Changing the selection through `ListsManager::shared()` updates the view. The view is
    // therefore bound to that shared instance.
    ListsManager::shared()->setCurrentListId(QStringLiteral("b"));
    EXPECT_EQ(view->property("current"), QStringLiteral("b"));
    EXPECT_EQ(view->property("feed").value<PhotosManager *>(), PhotosManagers::shared()->manager(QStringLiteral("b")));

    // `current` is still null even though the current id is set, because `setCurrentListId` does
    // not fill it in.
    EXPECT_EQ(view->property("held"), QStringLiteral("none"));
    ListsManager::shared()->setCurrent(ListsManager::shared()->lists().at(1));
    EXPECT_EQ(view->property("held"), QStringLiteral("b"));
    view.reset();
    // Destroys the view first, then the shared ListsManager, so the next test starts without this
    // one's instance.
    Shared<ListsManager>::reset();
}

// The stored photos passing a test, in the result's order: the library page's test keeps the
// "active" photos not of the auto-changing set (a photo without a type too).
TEST_F(ListsTest, StoredPhotosPassingATest)
{
    // Photo "e" has a null type, which is stored as an empty QString. Photo "b" is of the random
    // type and photo "c" is not active, so the filter drops both and keeps a, d and e in the
    // result's order.
    const struct
    {
        const char *id, *type, *status;
    } stored[] = {{"a", "", "active"}, {"b", "random", "active"}, {"c", "photo", "pending"},
                  {"d", "locally", "active"}, {"e", nullptr, "active"}};
    ASSERT_TRUE(realm->write([&] {
        for (const auto &s : stored) {
            const PhotoPtr photo = Photo::make({.id = QString::fromLatin1(s.id), .type = s.type ? QString::fromLatin1(s.type) : QString()});
            photo->setStatus(QString::fromLatin1(s.status));
            realm->add(photo);
        }
    }));
    const QList<PhotoPtr> result = realm->objects<Photo>();
    const auto shown = ListsManager::storedPhotos(result, [](const PhotoPtr &photo) {
        return photoStatusFromText(photo->status()) == PhotoStatus::Active && photoTypeFromText(photo->type()) != PhotoType::Random;
    });
    QStringList out;
    for (const PhotoPtr &photo : shown)
        out << photo->id();
    EXPECT_EQ(out, (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e")}));
    // An empty input gives an empty output, even with a test that accepts everything.
    EXPECT_TRUE(ListsManager::storedPhotos(QList<PhotoPtr>{}, [](const PhotoPtr &) { return true; }).isEmpty());
}
