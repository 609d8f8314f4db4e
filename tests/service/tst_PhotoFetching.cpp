/*
 * Tests the two photo fetches, Network::fetchPhotos and Network::fetchRandomPhotos, against a
 * fixture service whose answers can be scripted with faults. Each test opens a ServiceTestScope,
 * may script a fault on the "Photos" or "RandomPhotos" operation, and calls a fetch with a
 * recording completion. It then waits for that completion and checks the parsed photos, the
 * cursors, the variables that were sent, and how many attempts were made. Pages and RandomResults
 * append one entry per completion call, so a test can check both what arrived and that it arrived
 * only once. Retry tests use ScopedFakeTime and walkRetries to step the fake scheduler through the
 * expected pauses.
 */
#include "QtPrinters.h"

#include "FixtureData.h"
#include "ServiceTestKit.h"
#include "ServiceTestScope.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One call of a page completion, stored as it was received.
struct Page
{
    // Left unset when the fetch ended with none, as after a failure or a malformed answer; an
    // empty list is a successful empty page.
    std::optional<QList<PhotoPtr>> photos;
    std::optional<QString> after, before;
};

// The completions a call received.
struct Pages
{
    QList<Page> all;
    // The lambda captures this, so the Pages object must stay alive until every fetch given this
    // completion has answered; each test waits for that before it leaves its scope.
    Network::PageCompletion completion()
    {
        return [this](const auto &photos, const auto &after, const auto &before) { all.append({photos, after, before}); };
    }
};

struct RandomResults
{
    // One entry per completion call; nullopt marks a fetch that ended with none.
    QList<std::optional<QList<PhotoPtr>>> all;
    Network::PhotosCompletion completion()
    {
        return [this](const auto &photos) { all.append(photos); };
    }
};

// An unset result flattens to an empty list, so ids() alone cannot tell a failure from an empty
// page; tests that need that difference compare photos directly.
QStringList ids(const std::optional<QList<PhotoPtr>> &photos)
{
    QStringList out;
    for (const PhotoPtr &p : photos.value_or(QList<PhotoPtr>()))
        out << p->id();
    return out;
}

// Each page fetch in this file names this list.
const QString listId = QString::fromLatin1(FixtureData::photosListId);

} // namespace

// An unfiltered first page with no cursors gives five photos, an "after" cursor and no "before"
// cursor. Fields that a page entry does not carry (filename and the raw, full and wp addresses)
// stay empty.
TEST(PhotoFetching, PageEntriesBecomeUnmanagedPhotos)
{
    ServiceTestScope scope;
    Pages pages;
    Network::fetchPhotos(0, std::nullopt, std::nullopt, listId, {}, pages.completion());
    // waitUntil keeps running events until the predicate holds; ASSERT stops the test there, so
    // at(0) is never read from an empty list after a timeout.
    ASSERT_TRUE(waitUntil([&] { return !pages.all.isEmpty(); }));
    const Page page = pages.all.at(0);
    EXPECT_EQ(ids(page.photos), QStringList({QStringLiteral("photo-01"), QStringLiteral("photo-02"), QStringLiteral("photo-03"), QStringLiteral("photo-04"), QStringLiteral("photo-05")}));
    EXPECT_EQ(page.after, QStringLiteral("after-5"));
    EXPECT_EQ(page.before, std::nullopt);

    const Photo &p = *page.photos->at(0);
    EXPECT_FALSE(p.isManaged());
    EXPECT_EQ(p.type(), QStringLiteral("photo"));
    // Addresses are built on the scope's base address, so the check does not depend on the port
    // the fixture listens on.
    EXPECT_EQ(p.thumbUrl(), scope.base() + u"/img/thumb/photo-01");
    EXPECT_EQ(p.creator(), QStringLiteral("Creator 1"));
    EXPECT_EQ(p.heading(), QStringLiteral("Photo 1"));
    EXPECT_EQ(p.color(), QStringLiteral("#E8E4D9"));
    EXPECT_EQ(p.width(), 1920);
    EXPECT_EQ(p.height(), 1080);
    EXPECT_EQ(p.linkable(), true);
    EXPECT_EQ(p.link(), scope.base() + u"/web/photo-01");
    EXPECT_EQ(p.status(), QStringLiteral("active"));
    EXPECT_TRUE(p.filename().isEmpty());
    EXPECT_TRUE(p.rawUrl().isEmpty());
    EXPECT_TRUE(p.fullUrl().isEmpty());
    EXPECT_TRUE(p.wpUrl().isEmpty());
}

// Every random photo comes back typed "random", even though the answer's entry 0 is scripted with
// the type "web".
TEST(PhotoFetching, RandomPhotosAreTypedRandomWithTheirPictureAddress)
{
    ServiceTestScope scope;
    scope.service.script(QStringLiteral("RandomPhotos"), FixtureFault::setField(QStringLiteral("data.randomPhotos.0.type"), QStringLiteral("web")));
    RandomResults results;
    // The arguments are the latest ids, a count of 2 and one screen rectangle given as
    // "x,y,width,height".
    Network::fetchRandomPhotos(0, QStringList{QStringLiteral("random-1")}, 2, {QStringLiteral("0,0,1280,800")}, results.completion());
    ASSERT_TRUE(waitUntil([&] { return !results.all.isEmpty(); }));
    const auto photos = results.all.at(0);
    EXPECT_EQ(ids(photos), QStringList({QStringLiteral("random-2"), QStringLiteral("random-3")}));
    for (const PhotoPtr &p : *photos) {
        EXPECT_EQ(p->type(), QStringLiteral("random"));
        // The wp address takes its size from the screen: "0,0,1280,800" gives ?w=1280&h=800.
        EXPECT_EQ(p->wpUrl(), scope.base() + u"/img/wp/" + p->id() + u"?w=1280&h=800");
        EXPECT_EQ(p->thumbUrl(), scope.base() + u"/img/thumb/" + p->id());
        EXPECT_FALSE(p->isManaged());
    }
    // The first request must carry the call's arguments as GraphQL variables, unchanged.
    const QJsonObject v = scope.service.requests(QStringLiteral("RandomPhotos")).at(0).variables();
    EXPECT_EQ(v.value(QStringLiteral("latestIds")).toArray(), QJsonArray({QStringLiteral("random-1")}));
    EXPECT_EQ(v.value(QStringLiteral("count")).toInteger(), 2);
    EXPECT_EQ(v.value(QStringLiteral("screens")).toArray(), QJsonArray({QStringLiteral("0,0,1280,800")}));

    // With no latest ids, the variable goes out as JSON null rather than being left out.
    Network::fetchRandomPhotos(0, std::nullopt, 1, {}, results.completion());
    ASSERT_TRUE(waitUntil([&] { return results.all.size() == 2; }));
    EXPECT_EQ(scope.service.requests(QStringLiteral("RandomPhotos")).at(1).variables().value(QStringLiteral("latestIds")), QJsonValue::Null);
}

// An entry that cannot become a photo (null, a null or empty id, an id that is not one safe file
// name) is skipped; the rest of the answer is kept in order.
TEST(PhotoFetching, EntriesThatCannotBecomePhotosAreSkipped)
{
    // Each case corrupts entry 1 of both the page answer and the random answer.
    const struct
    {
        const char *label;
        QString index;
        QJsonValue id;
    } cases[] = {
        {"null id", QStringLiteral("1"), QJsonValue::Null},
        {"empty id", QStringLiteral("1"), QStringLiteral("")},
        {"id with a slash", QStringLiteral("1"), QStringLiteral("../../etc")},
        {"dot dot", QStringLiteral("1"), QStringLiteral("..")},
        {"null entry", QStringLiteral("1"), QJsonValue::Undefined},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        const QString entry = u"data.photos.entries." + c.index;
        const QString randomEntry = u"data.randomPhotos." + c.index;
        // Undefined marks the case where the whole entry is nulled; Null is already used for a
        // null id.
        if (c.id.isUndefined()) {
            scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(entry, QJsonValue::Null));
            scope.service.script(QStringLiteral("RandomPhotos"), FixtureFault::setField(randomEntry, QJsonValue::Null));
        } else {
            scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(entry + u".id", c.id));
            scope.service.script(QStringLiteral("RandomPhotos"), FixtureFault::setField(randomEntry + u".id", c.id));
        }
        Pages pages;
        RandomResults random;
        Network::fetchPhotos(0, std::nullopt, std::nullopt, listId, {}, pages.completion());
        Network::fetchRandomPhotos(0, std::nullopt, 3, {}, random.completion());
        // Both fetches run at once in the same scope, so the test waits until both completions
        // have arrived.
        ASSERT_TRUE(waitUntil([&] { return !pages.all.isEmpty() && !random.all.isEmpty(); })) << c.label;
        // Only entry 1 (photo-02) is dropped and the order of the rest is kept. The cursor is
        // unaffected, so one bad entry does not end paging.
        EXPECT_EQ(ids(pages.all.at(0).photos), QStringList({QStringLiteral("photo-01"), QStringLiteral("photo-03"), QStringLiteral("photo-04"), QStringLiteral("photo-05")}))
            << c.label;
        EXPECT_EQ(pages.all.at(0).after, QStringLiteral("after-5")) << c.label;
        EXPECT_EQ(ids(random.all.at(0)), QStringList({QStringLiteral("random-1"), QStringLiteral("random-3")})) << c.label;
    }
}

// Members that are null leave their fields empty.
TEST(PhotoFetching, NullMembersLeaveFieldsEmpty)
{
    const struct
    {
        const char *path;
        QJsonValue value;
    } cases[] = {
        {"data.photos.entries.0.urls", QJsonValue::Null},
        {"data.photos.entries.0.urls.thumb", QJsonValue::Null},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(QString::fromUtf8(c.path), c.value));
        // A second fault on the same operation applies to the same answer, so every case also
        // checks a null width next to the nulled address.
        scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(QStringLiteral("data.photos.entries.0.width"), QJsonValue::Null));
        Pages pages;
        Network::fetchPhotos(0, std::nullopt, std::nullopt, listId, {}, pages.completion());
        ASSERT_TRUE(waitUntil([&] { return !pages.all.isEmpty(); })) << c.path;
        const Photo &p = *pages.all.at(0).photos->at(0);
        EXPECT_TRUE(p.thumbUrl().isEmpty()) << c.path;
        EXPECT_EQ(p.width(), std::nullopt) << c.path;
        // Height is left alone to show that only the nulled members are cleared.
        EXPECT_EQ(p.height(), 1080) << c.path;
    }
}

// One member of the wrong type, or a member missing, fails the whole answer as a malformed one:
// retried like any failure, then none, for pages and random photos alike. The same member null
// reads as none.
TEST(PhotoFetching, OneMalformedMemberFailsTheWholeAnswer)
{
    const struct
    {
        const char *member;
        QJsonValue value; // undefined: the member is left out
    } cases[] = {
        {"width", QStringLiteral("wide")},
        {"height", QJsonArray{1080}},
        {"linkable", QStringLiteral("yes")},
        {"creator", true},
        {"urls", QStringLiteral("https://example.test/thumb.jpg")},
        {"urls.thumb", 12.5},
        {"urls.__typename", QJsonValue::Null},
        {"__typename", true},
        {"id", true},
        {"id", 1.5},
        {"id", QJsonObject{{QStringLiteral("id"), QStringLiteral("photo-02")}}},
        {"heading", QJsonValue::Undefined},
        {"urls.thumb", QJsonValue::Undefined},
    };
    for (const auto &c : cases) {
        for (const bool page : {true, false}) {
            // The trace names the member, whether it is missing or of the wrong type, and which
            // fetch is used, so a failure inside the nested loops can be found.
            SCOPED_TRACE(std::string(c.member) + (c.value.isUndefined() ? " missing" : " of the wrong type") +
                         (page ? " in a page" : " in random photos"));
            ServiceTestScope scope;
            // Retry pauses run on the fake scheduler, so walkRetries can step through them without
            // waiting in real time.
            ScopedFakeTime time;
            const QString operation = page ? QStringLiteral("Photos") : QStringLiteral("RandomPhotos");
            // Entry 1 is corrupted, so entry 0 parses cleanly first; the answer still fails as a
            // whole.
            const QString path = (page ? QStringLiteral("data.photos.entries.1.") : QStringLiteral("data.randomPhotos.1.")) + QString::fromLatin1(c.member);
            scope.service.script(operation, c.value.isUndefined() ? FixtureFault::removeField(path) : FixtureFault::setField(path, c.value));
            Pages pages;
            RandomResults random;
            if (page)
                Network::fetchPhotos(0, std::nullopt, std::nullopt, listId, {}, pages.completion());
            else
                Network::fetchRandomPhotos(0, std::nullopt, 3, {}, random.completion());
            // Pages pause 0 and 500 ms between attempts; random photos pause 0, 3000 and 6000 ms.
            // The loop stops as soon as either completion arrives.
            walkRetries(time.scheduler(), scope.service, operation, page ? QList<qint64>{0, 500} : QList<qint64>{0, 3000, 6000},
                        [&] { return !pages.all.isEmpty() || !random.all.isEmpty(); });

            // The total is the first attempt plus one per pause: 1+2=3 for a page and 1+3=4 for
            // random photos.
            EXPECT_EQ(scope.service.requests(operation).size(), page ? 3 : 4);
            if (page) {
                ASSERT_EQ(pages.all.size(), 1);
                EXPECT_EQ(pages.all.at(0).photos, std::nullopt) << "no partial page";
                EXPECT_EQ(pages.all.at(0).after, std::nullopt);
            } else {
                ASSERT_EQ(random.all.size(), 1);
                EXPECT_EQ(random.all.at(0), std::nullopt);
            }
        }
    }
}

// Answers that hold data but not the expected member end at once with none; an empty page keeps
// its cursor.
TEST(PhotoFetching, AnswersWithoutTheirMemberEndAtOnce)
{
    ServiceTestScope scope;
    ScopedFakeTime time;
    // The last argument limits the fault to one answer; because no retry follows, that single
    // faulted answer decides the result.
    scope.service.script(QStringLiteral("Photos"), FixtureFault::nullRoot(), 1);
    scope.service.script(QStringLiteral("RandomPhotos"), FixtureFault::nullRoot(), 1);
    Pages pages;
    RandomResults random;
    Network::fetchPhotos(0, std::nullopt, std::nullopt, listId, {}, pages.completion());
    Network::fetchRandomPhotos(0, std::nullopt, 1, {}, random.completion());
    ASSERT_TRUE(waitUntil([&] { return !pages.all.isEmpty() && !random.all.isEmpty(); }));
    EXPECT_EQ(pages.all.at(0).photos, std::nullopt);
    EXPECT_EQ(pages.all.at(0).after, std::nullopt);
    EXPECT_EQ(random.all.at(0), std::nullopt);

    // An empty entries array is a successful empty page: an empty list rather than nullopt, and
    // the "after" cursor is kept.
    scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(QStringLiteral("data.photos.entries"), QJsonArray()), 1);
    Network::fetchPhotos(0, std::nullopt, std::nullopt, listId, {}, pages.completion());
    ASSERT_TRUE(waitUntil([&] { return pages.all.size() == 2; }));
    EXPECT_EQ(pages.all.at(1).photos, QList<PhotoPtr>());
    EXPECT_EQ(pages.all.at(1).after, QStringLiteral("after-5"));

    // After 10 s of fake time no retry delay is pending and the request counts are unchanged, so
    // neither answer was retried.
    time.scheduler().advance(10'000);
    EXPECT_EQ(retryDelays(time.scheduler()), QList<qint64>());
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), 2);
    EXPECT_EQ(scope.service.requests(QStringLiteral("RandomPhotos")).size(), 1);
}

// Only the keys bri, orien and rez are forwarded. An empty map sends an empty object, a null
// QVariant becomes JSON null, and any other key is dropped.
TEST(PhotoFetching, FiltersSendOnlyTheirThreeKeys)
{
    const struct
    {
        const char *label;
        QVariantMap filters;
        QJsonValue sent;
    } cases[] = {
        {"none", {}, QJsonObject()},
        {"orientation", {{QStringLiteral("orien"), QStringLiteral("po")}}, QJsonObject{{QStringLiteral("orien"), QStringLiteral("po")}}},
        {"brightness as null", {{QStringLiteral("bri"), QVariant()}}, QJsonObject{{QStringLiteral("bri"), QJsonValue::Null}}},
        {"all three", {{QStringLiteral("bri"), QStringLiteral("dark")}, {QStringLiteral("orien"), QStringLiteral("la")}, {QStringLiteral("rez"), QStringLiteral("4k")}},
         QJsonObject{{QStringLiteral("bri"), QStringLiteral("dark")}, {QStringLiteral("orien"), QStringLiteral("la")}, {QStringLiteral("rez"), QStringLiteral("4k")}}},
        {"other key", {{QStringLiteral("color"), QStringLiteral("red")}, {QStringLiteral("rez"), QStringLiteral("4k")}}, QJsonObject{{QStringLiteral("rez"), QStringLiteral("4k")}}},
    };
    // One scope serves every case, so each case waits for one more completion and reads the last
    // request sent.
    ServiceTestScope scope;
    Pages pages;
    for (const auto &c : cases) {
        const qsizetype before = pages.all.size();
        Network::fetchPhotos(0, std::nullopt, std::nullopt, listId, c.filters, pages.completion());
        ASSERT_TRUE(waitUntil([&] { return pages.all.size() == before + 1; })) << c.label;
        EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).constLast().variables().value(QStringLiteral("filters")), c.sent) << c.label;
    }
}

// Pages take at most 3 attempts (pauses 0 and 0.5 s), random photos at most 4 (0, 3 s, 6 s);
// the completion runs once, with the answer of the attempt that succeeded.
TEST(PhotoFetching, RetryLadders)
{
    // In each case, failures is the number of scripted 503 answers, pauses and requests are the
    // expected ladder, and photos says whether the single completion carried photos.
    const struct
    {
        const char *operation;
        int failures;
        QList<qint64> pauses;
        int requests;
        bool photos;
    } cases[] = {
        {"Photos", 1, {0}, 2, true},
        {"Photos", 2, {0, 500}, 3, true},
        {"Photos", 3, {0, 500}, 3, false},
        {"RandomPhotos", 1, {0}, 2, true},
        {"RandomPhotos", 3, {0, 3000, 6000}, 4, true},
        {"RandomPhotos", 4, {0, 3000, 6000}, 4, false},
    };
    for (const auto &c : cases) {
        const QString operation = QString::fromUtf8(c.operation);
        const QString label = QStringLiteral("%1 failing %2 times").arg(operation).arg(c.failures);
        ServiceTestScope scope;
        ScopedFakeTime time;
        // Collects log lines so the test can count retry messages.
        NetLogCapture log;
        scope.service.script(operation, FixtureFault::httpStatus(503), c.failures);
        QList<std::optional<QList<PhotoPtr>>> results;
        const bool page = operation == QStringLiteral("Photos");
        if (page) {
            // A page fetch with a cursor and a filter is used, so the body comparison below covers
            // those variables too.
            Network::fetchPhotos(0, std::nullopt, QStringLiteral("after-5"), listId, {{QStringLiteral("orien"), QStringLiteral("po")}},
                                 [&](const auto &photos, const auto &, const auto &) { results.append(photos); });
        } else {
            Network::fetchRandomPhotos(0, QStringList{QStringLiteral("random-1")}, 2, {QStringLiteral("0,0,800,600")},
                                       [&](const auto &photos) { results.append(photos); });
        }
        walkRetries(time.scheduler(), scope.service, operation, c.pauses, [&] { return !results.isEmpty(); });
        // Going 60 s further and running events shows that no late retry or second completion
        // follows the first one.
        time.scheduler().advance(60'000);
        QCoreApplication::processEvents();

        EXPECT_EQ(results.size(), 1) << label.toStdString();
        EXPECT_EQ(results.value(0).has_value(), c.photos) << label.toStdString();
        const auto requests = scope.service.requests(operation);
        EXPECT_EQ(requests.size(), c.requests) << label.toStdString();
        for (const FixtureRequest &r : requests) // every attempt repeats the call unchanged
            EXPECT_EQ(r.body, requests.at(0).body) << label.toStdString();
        QStringList lines;
        // One line is logged per failed attempt, numbered from 0, up to the number of attempts.
        // For example, RandomPhotos failing 4 times with 4 requests expects "fetchRandomPhotos
        // retry 0" to "retry 3", and Photos failing once expects only "fetchPhotos retry 0".
        for (int i = 0; i < std::min(c.failures, c.requests); ++i)
            lines << QStringLiteral("%1 retry %2").arg(page ? QStringLiteral("fetchPhotos") : QStringLiteral("fetchRandomPhotos")).arg(i);
        EXPECT_EQ(NetLogCapture::starting(page ? QStringLiteral("fetchPhotos retry") : QStringLiteral("fetchRandomPhotos retry")), lines)
            << label.toStdString();
    }
}
