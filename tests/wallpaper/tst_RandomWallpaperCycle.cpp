// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "FakeClock.h"
#include "Library.h"
#include "RandomWallpaperCycle.h"
#include "RecordingAnalytics.h"
#include "UID.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

QStringList idsOf(const QList<PhotoPtr> &photos)
{
    QStringList ids;
    for (const PhotoPtr &p : photos)
        ids << p->id();
    return ids;
}

QStringList storedRandomIds()
{
    QStringList ids = idsOf(Photo::photosOfType(QStringLiteral("random")));
    ids.sort();
    return ids;
}

// What each screen shows, as "screen=file" relative to the test folder.
QStringList shown(EngineScope &scope)
{
    QStringList out;
    for (const ScreenInfo &screen : scope.screens.source.screens())
        out << screen.id + u'=' + QDir(scope.realm.dir()).relativeFilePath(scope.desktop.current(screen).value_or(QStringLiteral("-")));
    return out;
}

PhotoPtr stored(EngineScope &scope, const QString &id)
{
    return scope.realm->object<Photo>(id);
}

} // namespace

TEST(RandomWallpaperCycle, IntervalTable)
{
    const struct
    {
        qint64 code;
        double seconds;
    } cases[] = {
        {1, 86400}, {2, 3600}, {3, 10800}, {4, 21600}, {5, 604800}, {6, 1800}, {0, 86400}, {-1, 86400}, {7, 86400},
    };
    EngineScope scope;
    for (const auto &c : cases) {
        scope.prefs().setRandomWallpaperFrequency(c.code);
        EXPECT_EQ(scope.engine->randomWallpaperInterval(), c.seconds) << c.code;
    }
}

// The tick starts a change only when strictly more than the interval has passed. A last change
// later than now (the clock was set back) counts as overdue instead of stopping every change.
TEST(RandomWallpaperCycle, TheTickNeedsStrictlyMoreThanTheInterval)
{
    const struct
    {
        const char *label;
        bool on;
        qint64 code;
        std::optional<qint64> sinceLast; // seconds before now; none: never changed (0)
        bool running;
        bool starts;
    } cases[] = {
        {"exactly 30 minutes", true, 6, 1800, false, false},
        {"30 minutes and a second", true, 6, 1801, false, true},
        {"exactly an hour", true, 2, 3600, false, false},
        {"an hour and a second", true, 2, 3601, false, true},
        {"never changed", true, 1, std::nullopt, false, true},
        {"last change in the future", true, 1, -600, false, true},
        {"option off", false, 6, std::nullopt, false, false},
        {"a change is running", true, 6, std::nullopt, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        // An empty local library: a started change ends at once without touching any screen.
        scope.prefs().setIsRandomWallpaperFromLocal(true);
        scope.prefs().setIsRandomWallpaper(c.on);
        scope.prefs().setRandomWallpaperFrequency(c.code);
        const qint64 now = scope.time.clock().now();
        const qint64 last = c.sinceLast ? now - *c.sinceLast : 0;
        scope.prefs().setLastRandomSetAt(last);
        scope.engine->setIsRandomProgress(c.running);
        QSignalSpy progress(scope.engine.get(), &DesktopImageManager::isRandomProgressChanged);

        scope.engine->refresh();
        EXPECT_EQ(scope.prefs().lastRandomSetAt(), c.starts ? now : last);
        EXPECT_EQ(progress.count(), c.starts ? 2 : 0); // on, then off: nothing to pick
        EXPECT_EQ(scope.engine->isRandomProgress(), c.running);
    }
}

// After a wake an overdue change comes with the first tick more than 180 s later.
TEST(RandomWallpaperCycle, WakePostponesAnOverdueChange)
{
    const struct
    {
        const char *label;
        bool on;
        qint64 sinceLast; // seconds before the wake; the interval is an hour
        bool running;
        bool postponed;
    } cases[] = {
        {"overdue", true, 5000, false, true},
        {"not yet due", true, 3000, false, false},
        {"exactly due", true, 3600, false, false},
        {"last change in the future", true, -100, false, true},
        {"option off", false, 5000, false, false},
        {"a change is running", true, 5000, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        scope.prefs().setIsRandomWallpaperFromLocal(true);
        scope.prefs().setIsRandomWallpaper(c.on);
        scope.prefs().setRandomWallpaperFrequency(2);
        const qint64 wake = scope.time.clock().now();
        scope.prefs().setLastRandomSetAt(wake - c.sinceLast);
        scope.engine->setIsRandomProgress(c.running);

        scope.engine->postponeOverdueRandomChange();
        EXPECT_EQ(scope.prefs().lastRandomSetAt(), c.postponed ? wake - 3420 : wake - c.sinceLast);
        if (!c.postponed)
            continue;
        scope.time.scheduler().advance(180'000);
        scope.engine->refresh();
        EXPECT_EQ(scope.prefs().lastRandomSetAt(), wake - 3420) << "a tick 180 s after the wake";
        scope.time.scheduler().advance(1000);
        scope.engine->refresh();
        EXPECT_EQ(scope.prefs().lastRandomSetAt(), wake + 181) << "a tick 181 s after the wake";
    }
}

// The service is asked for one photo per screen, or one for all screens; the screen
// descriptions always name every screen. The new photos are stored "random" and turn "active".
TEST(RandomWallpaperCycle, AServiceSetHasOnePhotoPerScreenOrOneForAll)
{
    const struct
    {
        bool oneForAll;
        qint64 count;
        QStringList shown;
    } cases[] = {
        {false, 2, {QStringLiteral("eDP-1=Orvane/random-1.heic"), QStringLiteral("HDMI-1=Orvane/random-2.heic")}},
        {true, 1, {QStringLiteral("eDP-1=Orvane/random-1.heic"), QStringLiteral("HDMI-1=Orvane/random-1.heic")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oneForAll);
        EngineScope scope;
        scope.prefs().setIsSetWallpaperForScreens(c.oneForAll);
        runRandomChange(scope);

        const auto requests = scope.service.requests(QStringLiteral("RandomPhotos"));
        ASSERT_EQ(requests.size(), 1);
        const QJsonObject variables = requests.first().variables();
        EXPECT_EQ(variables.value(QStringLiteral("count")).toInteger(), c.count);
        EXPECT_EQ(variables.value(QStringLiteral("screens")).toArray(),
                  (QJsonArray{QStringLiteral("0.0,0.0,1512.0,982.0"), QStringLiteral("1512.0,-98.0,1920.0,1080.0")}));
        EXPECT_TRUE(variables.value(QStringLiteral("latestIds")).toArray().isEmpty());

        EXPECT_EQ(shown(scope), c.shown);
        const QStringList ids = c.oneForAll ? QStringList{QStringLiteral("random-1")} : QStringList{QStringLiteral("random-1"), QStringLiteral("random-2")};
        EXPECT_EQ(scope.engine->latestRandomPhotoIds(), ids);
        EXPECT_EQ(idsOf(scope.engine->randomPhotos()), ids);
        EXPECT_EQ(idsOf(Library::defaultLibrary()->photos()), ids);
        for (const QString &id : ids) {
            EXPECT_EQ(stored(scope, id)->type(), QStringLiteral("random"));
            EXPECT_EQ(stored(scope, id)->status(), QStringLiteral("active"));
        }
        EXPECT_EQ(scope.prefs().lastRandomSetAt(), scope.time.clock().now());
    }
}

// Whoever follows the published ids (the strip over the first feed) loads their records the moment
// they change: every photo of the new set is stored by then, whether it comes from the service
// (new to the database, or a kept one) or from the library.
TEST(RandomWallpaperCycle, ThePublishedIdsNameStoredPhotos)
{
    const struct
    {
        const char *label;
        bool fromLibrary;
    } cases[] = {{"service", false}, {"library", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        scope.prefs().setIsRandomWallpaperFromLocal(c.fromLibrary);
        for (const char *id : {"a", "b"}) {
            ASSERT_TRUE(Library::defaultLibrary()->addPhoto(
                Photo::make({.id = QString::fromLatin1(id), .type = QStringLiteral("photo"), .width = 800, .height = 600})));
            writeHalves(scope.inFolder(QString::fromLatin1(id) + u".heic"), {800, 600});
        }
        QList<QStringList> published, found;
        QObject::connect(scope.engine.get(), &DesktopImageManager::latestRandomPhotoIdsChanged, [&] {
            published << scope.engine->latestRandomPhotoIds();
            found << idsOf(Photo::photosWithIds(scope.engine->latestRandomPhotoIds()));
        });
        runRandomChange(scope);
        ASSERT_EQ(published.size(), 1);
        EXPECT_EQ(published.first().size(), 2);
        QStringList sorted = published.first();
        sorted.sort();
        EXPECT_EQ(found.first(), sorted);
    }
}

// While its pictures download, the new set is stored as "pending" and the previous set is still
// there, records and files; once the new set is applied it is "active" and the previous one gone.
TEST(RandomWallpaperCycle, TheNextSetReplacesThePreviousOnlyOnceApplied)
{
    EngineScope scope;
    runRandomChange(scope);
    ASSERT_EQ(storedRandomIds(), (QStringList{QStringLiteral("random-1"), QStringLiteral("random-2")}));

    scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
    scope.prefs().setLastRandomSetAt(0);
    scope.engine->refresh();
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 2; }, 60000));
    EXPECT_EQ(scope.service.requests(QStringLiteral("RandomPhotos")).last().variables().value(QStringLiteral("latestIds")).toArray(),
              (QJsonArray{QStringLiteral("random-1"), QStringLiteral("random-2")}));
    EXPECT_TRUE(scope.engine->isRandomProgress());
    EXPECT_EQ(scope.engine->latestRandomPhotoIds(), (QStringList{QStringLiteral("random-3"), QStringLiteral("random-4")}));
    EXPECT_EQ(storedRandomIds(), (QStringList{QStringLiteral("random-1"), QStringLiteral("random-2"), QStringLiteral("random-3"), QStringLiteral("random-4")}));
    EXPECT_EQ(stored(scope, QStringLiteral("random-3"))->status(), QStringLiteral("pending"));
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-1.heic"))));
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-2.heic"))));

    scope.service.clearScripts();
    scope.service.release();
    ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }, 60000));
    drain();
    EXPECT_EQ(shown(scope), (QStringList{QStringLiteral("eDP-1=Orvane/random-3.heic"), QStringLiteral("HDMI-1=Orvane/random-4.heic")}));
    EXPECT_EQ(storedRandomIds(), (QStringList{QStringLiteral("random-3"), QStringLiteral("random-4")}));
    EXPECT_EQ(stored(scope, QStringLiteral("random-3"))->status(), QStringLiteral("active"));
    EXPECT_EQ(stored(scope, QStringLiteral("random-4"))->status(), QStringLiteral("active"));
    EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-1.heic"))));
    EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-2.heic"))));
    EXPECT_EQ(idsOf(Library::defaultLibrary()->photos()), (QStringList{QStringLiteral("random-3"), QStringLiteral("random-4")}));
}

// A failed download leaves that screen's picture, and the photo it shows stays with its file
// until a later change finds it on no screen. A photo picked again is kept, not fetched again.
TEST(RandomWallpaperCycle, AFailedDownloadKeepsTheOldPictureOnScreenAndOnDisk)
{
    EngineScope scope;
    runRandomChange(scope);
    ASSERT_EQ(shown(scope), (QStringList{QStringLiteral("eDP-1=Orvane/random-1.heic"), QStringLiteral("HDMI-1=Orvane/random-2.heic")}));

    scope.service.script(QStringLiteral("/img/wp/random-3"), FixtureFault::httpStatus(404));
    runRandomChange(scope);
    EXPECT_EQ(shown(scope), (QStringList{QStringLiteral("eDP-1=Orvane/random-1.heic"), QStringLiteral("HDMI-1=Orvane/random-4.heic")}));
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-1.heic"))));
    EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-2.heic"))));
    EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-3.heic"))));
    EXPECT_EQ(storedRandomIds(), (QStringList{QStringLiteral("random-1"), QStringLiteral("random-3"), QStringLiteral("random-4")}));
    EXPECT_EQ(stored(scope, QStringLiteral("random-3"))->status(), QStringLiteral("pending")) << "no picture, not active";

    // The service picks random-1 and random-2 now (3 and 4 are the latest).
    scope.service.clearScripts();
    runRandomChange(scope);
    EXPECT_EQ(shown(scope), (QStringList{QStringLiteral("eDP-1=Orvane/random-1.heic"), QStringLiteral("HDMI-1=Orvane/random-2.heic")}));
    EXPECT_EQ(storedRandomIds(), (QStringList{QStringLiteral("random-1"), QStringLiteral("random-2")}));
    EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-4.heic"))));
    QStringList fetched;
    for (const auto &request : scope.service.requests(QStringLiteral("/img/wp/")))
        fetched << request.path();
    EXPECT_EQ(fetched.count(QStringLiteral("/img/wp/random-1")), 1);
}

// A download that hangs (a dead proxy, a suspend) fails after 30 s without a byte: the change ends,
// the screens keep their pictures, nothing half-written stays, and the next change runs.
TEST(RandomWallpaperCycle, AStalledDownloadEndsTheChangeSoTheNextOneRuns)
{
    EngineScope scope;
    runRandomChange(scope);
    const QStringList before = shown(scope);

    scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
    scope.prefs().setLastRandomSetAt(0);
    scope.engine->refresh();
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 2; }, 60000));
    settleEvents();
    scope.time.scheduler().advance(29'999);
    EXPECT_TRUE(scope.engine->isRandomProgress());
    scope.time.scheduler().advance(1);
    ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }));
    drain();
    EXPECT_EQ(shown(scope), before);
    EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("random-1.heic"), QStringLiteral("random-2.heic")}));

    scope.service.clearScripts();
    const qsizetype asked = scope.service.requests(QStringLiteral("RandomPhotos")).size();
    runRandomChange(scope);
    EXPECT_EQ(scope.service.requests(QStringLiteral("RandomPhotos")).size(), asked + 1);
    scope.service.release();
}

// A photo the user kept (stored without a type) keeps its kind when the service offers it again:
// its file is used as it is, and the next change leaves it alone.
TEST(RandomWallpaperCycle, APhotoTheUserKeptStaysKept)
{
    EngineScope scope;
    scope.prefs().setIsSetWallpaperForScreens(true);
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(Photo::make({.id = QStringLiteral("random-1"), .width = 1512, .height = 982})));
    writeHalves(scope.inFolder(QStringLiteral("random-1.heic")), {1512, 982});

    runRandomChange(scope);
    EXPECT_EQ(shown(scope), (QStringList{QStringLiteral("eDP-1=Orvane/random-1.heic"), QStringLiteral("HDMI-1=Orvane/random-1.heic")}));
    EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty());
    EXPECT_TRUE(stored(scope, QStringLiteral("random-1"))->type().isNull());
    EXPECT_EQ(stored(scope, QStringLiteral("random-1"))->status(), QStringLiteral("active"));

    runRandomChange(scope);
    EXPECT_EQ(scope.engine->latestRandomPhotoIds(), QStringList{QStringLiteral("random-2")});
    ASSERT_TRUE(stored(scope, QStringLiteral("random-1")));
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-1.heic"))));
}

// A local set comes from the library without the photos of the current set; when nothing else
// is left the pictures stay. Library photos are never deleted by the cycle.
TEST(RandomWallpaperCycle, ALocalSetExcludesTheLatestIds)
{
    const struct
    {
        QStringList library;
        int changesThatPick;
    } cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b")}, 2},
        {{QStringLiteral("a")}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.library.join(u',').toStdString());
        EngineScope scope;
        scope.prefs().setIsRandomWallpaperFromLocal(true);
        scope.prefs().setIsSetWallpaperForScreens(true);
        for (const QString &id : c.library) {
            ASSERT_TRUE(Library::defaultLibrary()->addPhoto(
                Photo::make({.id = id, .type = QStringLiteral("photo"), .width = 800, .height = 600})));
            writeHalves(scope.inFolder(id + u".heic"), {800, 600});
        }
        QStringList picked;
        for (int i = 0; i < 2; ++i) {
            const qsizetype before = scope.desktop.calls().size();
            runRandomChange(scope);
            if (scope.desktop.calls().size() > before)
                picked << scope.engine->latestRandomPhotoIds();
        }
        EXPECT_EQ(picked.size(), c.changesThatPick);
        picked.sort();
        EXPECT_EQ(picked, c.library);
        EXPECT_EQ(scope.engine->latestRandomPhotoIds().size(), 1);
        EXPECT_FALSE(scope.engine->isRandomProgress());
        EXPECT_TRUE(scope.service.requests(QStringLiteral("RandomPhotos")).isEmpty());
        for (const QString &id : c.library) {
            EXPECT_EQ(stored(scope, id)->type(), QStringLiteral("photo"));
            EXPECT_TRUE(QFileInfo::exists(scope.inFolder(id + u".heic")));
        }
    }
}

// Nothing is fetched for a picture that has no web address: an imported picture gone from the
// folder fails as a download does (reported once, its path never reaching analytics), and a
// service address of another kind is never followed (it would copy a local file into the folder).
TEST(RandomWallpaperCycle, OnlyWebAddressesAreFetched)
{
    const struct
    {
        const char *label;
        bool local;
        bool reportedAsFailedDownload;
    } cases[] = {
        {"imported picture missing from the folder", true, true},
        {"service address of a local file", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        RecordingAnalytics analytics;
        scope.prefs().setIsSetWallpaperForScreens(true);
        scope.prefs().setIsRandomWallpaperFromLocal(c.local);
        const QString secret = writeHalves(QDir(scope.realm.dir()).filePath(QStringLiteral("outside.jpg")), {64, 48});
        QString expected = QStringLiteral("random-1.heic");
        if (c.local) {
            ASSERT_TRUE(Library::defaultLibrary()->addPhoto(Photo::make(
                {.id = UID::md5Hex(QStringLiteral("Gone.jpg")), .type = QStringLiteral("locally"), .filename = QStringLiteral("Gone.jpg"), .width = 800, .height = 600})));
            expected = QStringLiteral("Gone.jpg");
        } else {
            scope.service.script(QStringLiteral("RandomPhotos"),
                                 FixtureFault::setField(QStringLiteral("data.randomPhotos.0.urls.wp"), QUrl::fromLocalFile(secret).toString()));
        }
        runRandomChange(scope);
        EXPECT_TRUE(scope.desktop.calls().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(scope.inFolder(expected)));
        EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty());
        QList<QPair<QString, AnalyticsParams>> expectedEvents;
        if (c.reportedAsFailedDownload)
            expectedEvents.append({QStringLiteral("img_fail_download"),
                                   {{QStringLiteral("did"), scope.prefs().deviceId()}, {QStringLiteral("url"), QStringLiteral("file:")}}});
        EXPECT_EQ(analytics.events, expectedEvents);
        EXPECT_EQ(scope.engine->latestRandomPhotoIds().size(), 1); // the photo stays in the set
    }
}
