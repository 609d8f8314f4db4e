// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "ImageFileManager.h"
#include "Library.h"
#include "OwnDownloads.h"
#include "PictureDownload.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>

void PrintTo(const UnitProgress &p, std::ostream *os)
{
    *os << p.completedUnitCount << " of " << p.totalUnitCount;
}

namespace {
PhotoPtr servicePhoto(const QString &id)
{
    return Photo::make({.id = id, .type = QStringLiteral("photo"), .width = 1920, .height = 1080});
}

// The picture folder holds the photo's picture from an earlier set: its record and its file.
void setBefore(EngineScope &scope, const QString &id)
{
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(servicePhoto(id)));
    writeHalves(scope.inFolder(id + u".heic"), {800, 600});
}

QStringList libraryIds()
{
    QStringList ids;
    for (const PhotoPtr &p : Library::defaultLibrary()->photos())
        ids << p->id();
    return ids;
}

// Waits until the next set has applied its picture (its 0.2 s finish is scheduled) and lets
// that time pass.
void finish(EngineScope &scope)
{
    const auto finishes = [&] {
        const auto &delays = scope.time.scheduler().scheduledDelays();
        return std::count(delays.begin(), delays.end(), DesktopImageManager::finishDelayMs);
    };
    ASSERT_TRUE(waitUntil([&] { return finishes() > scope.finishesSeen; }, 60000));
    scope.finishesSeen = finishes();
    EXPECT_EQ(scope.engine->fractionCompleted(), 1.0);
    scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
}

// Lets answers that nobody waits for any more arrive (a released hold, an aborted download).
void settle(EngineScope &scope)
{
    waitUntil([&] { return scope.service.heldCount() == 0 && Network::shared()->client()->pendingCount() == 0; });
    Dispatch::waitForWorkers();
    QCoreApplication::processEvents();
}
} // namespace

// A photo whose file is in the picture folder (set before) is applied at once, to the screens the
// call or the setting chooses, without any reaction; the caller's photo object stays unmanaged.
TEST(SetPhoto, APresentFileIsAppliedWithoutAReaction)
{
    const struct
    {
        std::optional<bool> forScreens;
        bool setting;
        QStringList calls;
    } cases[] = {
        {std::nullopt, true, {QStringLiteral("eDP-1=Orvane/p1.heic"), QStringLiteral("HDMI-1=Orvane/p1.heic")}},
        {std::nullopt, false, {QStringLiteral("eDP-1=Orvane/p1.heic")}},
        {false, true, {QStringLiteral("eDP-1=Orvane/p1.heic")}},
        {true, false, {QStringLiteral("eDP-1=Orvane/p1.heic"), QStringLiteral("HDMI-1=Orvane/p1.heic")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.calls.join(u' ').toStdString());
        EngineScope scope;
        scope.prefs().setIsSetWallpaperForScreens(c.setting);
        setBefore(scope, QStringLiteral("p1"));
        const PhotoPtr photo = servicePhoto(QStringLiteral("p1"));
        Answers answers;
        scope.engine->setDesktopImage(photo, c.forScreens, answers.completion());
        EXPECT_TRUE(scope.engine->isProgress());
        EXPECT_EQ(scope.engine->photo()->id(), QStringLiteral("p1"));
        EXPECT_EQ(scope.engine->photoValues().value(QStringLiteral("id")), QVariant(QStringLiteral("p1")));

        ASSERT_TRUE(waitUntil([&] { return scope.engine->fractionCompleted() == 1.0; }, 60000));
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs - 1);
        EXPECT_TRUE(answers.received.isEmpty());
        EXPECT_TRUE(scope.engine->isProgress());
        scope.time.scheduler().advance(1);
        EXPECT_EQ(answers.received, QList<bool>{true});
        EXPECT_FALSE(scope.engine->isProgress());

        EXPECT_EQ(scope.calls(), c.calls);
        EXPECT_TRUE(scope.service.requests(QStringLiteral("CreateReaction")).isEmpty());
        EXPECT_EQ(libraryIds(), QStringList{QStringLiteral("p1")});
        EXPECT_FALSE(photo->isManaged());
    }
}

// A photo whose file is missing: one "PICK" reaction with one frame per chosen screen, the
// download of the picture it names (with progress: its share and its unit counts, the bytes of
// the download), then the apply. The next set starts at none done of the units counted last.
TEST(SetPhoto, AMissingFileIsDownloadedFromTheReactionsAddress)
{
    EngineScope scope;
    scope.prefs().setIsSetWallpaperForScreens(true);
    EXPECT_EQ(scope.engine->progress(), (UnitProgress{100, 0}));
    QList<UnitProgress> units;
    QObject::connect(scope.engine.get(), &DesktopImageManager::progressChanged,
                     [&] { units << scope.engine->progress(); });
    QList<double> fractions;
    QObject::connect(scope.engine.get(), &DesktopImageManager::fractionCompletedChanged,
                     [&] { fractions << scope.engine->fractionCompleted(); });
    Answers answers;
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p2")), std::nullopt, answers.completion());
    finish(scope);
    EXPECT_EQ(answers.received, QList<bool>{true});

    const auto reactions = scope.service.requests(QStringLiteral("CreateReaction"));
    ASSERT_EQ(reactions.size(), 1);
    const QJsonObject variables = reactions.first().variables();
    EXPECT_EQ(variables.value(QStringLiteral("photoId")).toString(), QStringLiteral("p2"));
    EXPECT_EQ(variables.value(QStringLiteral("type")).toString(), QStringLiteral("PICK"));
    EXPECT_EQ(variables.value(QStringLiteral("screens")).toArray(),
              (QJsonArray{QStringLiteral("0.0,0.0,1512.0,982.0"), QStringLiteral("1512.0,-98.0,1920.0,1080.0")}));
    const auto downloads = scope.service.requests(QStringLiteral("/img/wp/"));
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads.first().path(), QStringLiteral("/img/wp/p2"));
    EXPECT_EQ(downloads.first().header("Accept"), PictureDownload::acceptHeader());

    EXPECT_EQ(scope.calls(), (QStringList{QStringLiteral("eDP-1=Orvane/p2.heic"), QStringLiteral("HDMI-1=Orvane/p2.heic")}));
    EXPECT_TRUE(ImageFileManager::pixelSize(scope.inFolder(QStringLiteral("p2.heic"))).has_value());
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.constLast(), 1.0);
    const qint64 bytes = QFileInfo(scope.inFolder(QStringLiteral("p2.heic"))).size();
    ASSERT_FALSE(units.isEmpty());
    EXPECT_EQ(units.constLast(), (UnitProgress{bytes, bytes}));

    setBefore(scope, QStringLiteral("p3"));
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p3")), std::nullopt, answers.completion());
    EXPECT_EQ(scope.engine->progress(), (UnitProgress{bytes, 0}));
    finish(scope);
    EXPECT_EQ(scope.engine->progress(), (UnitProgress{bytes, bytes}));
}

// A second call for the photo being set joins that set: its caller sees the set running until it
// ends and then hears how it ended, as the first caller does; once it has ended, the same photo
// can be set again.
TEST(SetPhoto, TheSamePhotoTwice)
{
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "the set cancelled" : "the set applied");
        EngineScope scope;
        scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::hold(), 1);
        Answers first, second, third;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p3")), std::nullopt, first.completion());
        ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p3")), std::nullopt, second.completion());
        EXPECT_TRUE(second.received.isEmpty());
        EXPECT_TRUE(first.received.isEmpty());
        EXPECT_TRUE(scope.engine->isProgress());

        if (cancelled)
            scope.engine->cancelSetDesktopImage();
        scope.service.release();
        if (cancelled)
            settle(scope);
        else
            finish(scope);
        EXPECT_EQ(first.received, QList<bool>{!cancelled});
        EXPECT_EQ(second.received, QList<bool>{!cancelled});
        EXPECT_FALSE(scope.engine->isProgress());

        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p3")), std::nullopt, third.completion());
        finish(scope);
        EXPECT_EQ(third.received, QList<bool>{true});
        EXPECT_EQ(first.received.size() + second.received.size(), 2);
    }
}

// Another photo replaces a running set, whether it waits for its reaction or downloads: the
// first completion receives false once, the first picture is never fetched any further or
// applied, and the new set runs to its end.
TEST(SetPhoto, AnotherPhotoSupersedesTheRunningSet)
{
    for (const char *stage : {"CreateReaction", "/img/wp/"}) {
        SCOPED_TRACE(stage);
        EngineScope scope;
        scope.prefs().setIsSetWallpaperForScreens(true);
        scope.service.script(QString::fromLatin1(stage), FixtureFault::hold(), 1);
        Answers first, second;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("a")), std::nullopt, first.completion());
        ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));

        setBefore(scope, QStringLiteral("b"));
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("b")), std::nullopt, second.completion());
        EXPECT_EQ(first.received, QList<bool>{false});
        finish(scope);
        EXPECT_EQ(second.received, QList<bool>{true});

        scope.service.release();
        settle(scope);
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        EXPECT_EQ(first.received, QList<bool>{false});
        EXPECT_EQ(second.received, QList<bool>{true});
        EXPECT_EQ(scope.calls(), (QStringList{QStringLiteral("eDP-1=Orvane/b.heic"), QStringLiteral("HDMI-1=Orvane/b.heic")}));
        EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("a.heic"))));
        EXPECT_EQ(scope.service.requests(QStringLiteral("/img/wp/")).size(), qstrcmp(stage, "/img/wp/") == 0 ? 1 : 0);
        EXPECT_FALSE(scope.engine->isProgress());
        EXPECT_EQ(scope.engine->photo()->id(), QStringLiteral("b"));
    }
}

// The replaced set's reaction, held by the service, holds up no reaction of the set that replaces
// it: the new photo's reaction goes out at once, and its picture is fetched and applied.
TEST(SetPhoto, AReplacedSetsReactionHoldsUpNoOther)
{
    EngineScope scope;
    scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::hold(), 1);
    Answers first, second;
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("a")), std::nullopt, first.completion());
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("b")), std::nullopt, second.completion());
    finish(scope);
    EXPECT_EQ(first.received, QList<bool>{false});
    EXPECT_EQ(second.received, QList<bool>{true});
    EXPECT_EQ(scope.calls(), QStringList{QStringLiteral("eDP-1=Orvane/b.heic")});

    scope.service.release();
    settle(scope);
    EXPECT_EQ(scope.service.requests(QStringLiteral("CreateReaction")).size(), 2) << "the replaced one is not retried";
    EXPECT_EQ(scope.service.requests(QStringLiteral("/img/wp/")).size(), 1);
}

// A cancel during the download: the completion receives false once, the progress ends, nothing
// is applied and no file (not even a partial one) is left.
TEST(SetPhoto, CancelDuringTheDownload)
{
    EngineScope scope;
    scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold(), 1);
    Answers answers;
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("c")), std::nullopt, answers.completion());
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
    scope.engine->cancelSetDesktopImage();
    EXPECT_EQ(answers.received, QList<bool>{false});
    EXPECT_FALSE(scope.engine->isProgress());

    scope.service.release();
    settle(scope);
    scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
    EXPECT_EQ(answers.received, QList<bool>{false});
    EXPECT_TRUE(scope.desktop.calls().isEmpty());
    EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A reaction that brings no picture fails the set once; the same photo then starts anew.
TEST(SetPhoto, AFailedReactionEndsTheSet)
{
    EngineScope scope;
    scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::nullRoot(), 1);
    Answers failed, again;
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("d")), std::nullopt, failed.completion());
    ASSERT_TRUE(failed.wait());
    EXPECT_EQ(failed.received, QList<bool>{false});
    EXPECT_FALSE(scope.engine->isProgress());

    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("d")), std::nullopt, again.completion());
    finish(scope);
    EXPECT_EQ(again.received, QList<bool>{true});
    EXPECT_EQ(scope.service.requests(QStringLiteral("CreateReaction")).size(), 2);
    EXPECT_EQ(failed.received, QList<bool>{false});
}

// A set that fails takes out of the library the photo it put there, so that no entry without a
// picture is left; a photo the library held before stays.
TEST(SetPhoto, AFailedSetLeavesTheLibraryAsItWas)
{
    const struct
    {
        const char *name;
        const char *stage;
        FixtureFault fault;
        bool storedBefore;
    } cases[] = {
        {"404 for a new photo", "/img/wp/", FixtureFault::httpStatus(404), false},
        {"web page for a new photo", "/img/wp/", FixtureFault::answer(200, "text/html", "<html>Sign in</html>"), false},
        {"no reaction for a new photo", "CreateReaction", FixtureFault::nullRoot(), false},
        {"404 for a photo in the library", "/img/wp/", FixtureFault::httpStatus(404), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScope scope;
        scope.service.script(QString::fromLatin1(c.stage), c.fault, 1);
        if (c.storedBefore) {
            ASSERT_TRUE(Library::defaultLibrary()->addPhoto(servicePhoto(QStringLiteral("f"))));
        }
        Answers answers;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("f")), std::nullopt, answers.completion());
        ASSERT_TRUE(answers.wait());
        EXPECT_EQ(answers.received, QList<bool>{false});
        EXPECT_EQ(libraryIds(), c.storedBefore ? QStringList{QStringLiteral("f")} : QStringList());
        EXPECT_EQ(RealmManager::shared()->object<Photo>(QStringLiteral("f")) != nullptr, c.storedBefore);
        EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// A picture of the auto-changing set becomes an ordinary library photo, reported with one "PICK"
// reaction without screens; its present file is applied without a second reaction.
TEST(SetPhoto, APhotoOfTheAutoChangingSetIsKept)
{
    EngineScope scope;
    PhotoPtr random = Photo::make({.id = QStringLiteral("r1"), .type = QStringLiteral("random")});
    random->setStatus(QStringLiteral("pending"));
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(random));
    // Downloaded by the auto-changing cycle, which recorded it as the photo's.
    const QString picture = writeHalves(scope.inFolder(QStringLiteral("r1.heic")), {800, 600});
    OwnDownloads::stored(QStringLiteral("r1"), picture, *FileIdentity::of(picture));

    Answers answers;
    scope.engine->setDesktopImage(random, std::nullopt, answers.completion());
    finish(scope);
    EXPECT_EQ(answers.received, QList<bool>{true});
    const PhotoPtr stored = scope.realm->object<Photo>(QStringLiteral("r1"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->type().isNull());
    EXPECT_EQ(stored->status(), QStringLiteral("active"));
    ASSERT_TRUE(waitUntil([&] { return !scope.service.requests(QStringLiteral("CreateReaction")).isEmpty(); }));
    settle(scope);
    const auto reactions = scope.service.requests(QStringLiteral("CreateReaction"));
    ASSERT_EQ(reactions.size(), 1);
    EXPECT_TRUE(reactions.first().variables().value(QStringLiteral("screens")).isNull());
}

// The user sets a photo whose picture the auto-changing wallpaper is downloading at that moment.
// Both downloads run; whichever stores the picture first, the other finds that file in place as
// the photo's own download and ends with it: the set applies it and answers true once, and the
// change shows it too. A cancel of the set answers false once and leaves the change's download
// to store and show the picture.
TEST(SetPhoto, APhotoTheAutoChangeIsDownloadingIsSetWhenItsPictureArrives)
{
    enum class Order { ChangeFirst, SetFirst, SetCancelled };
    for (const Order order : {Order::ChangeFirst, Order::SetFirst, Order::SetCancelled}) {
        SCOPED_TRACE(order == Order::ChangeFirst ? "the change's download stores first"
                     : order == Order::SetFirst  ? "the set's download stores first"
                                                 : "the set is cancelled");
        EngineScope scope;
        scope.prefs().setIsSetWallpaperForScreens(true); // one picture for all screens
        scope.prefs().setIsRandomWallpaper(true);
        scope.prefs().setLastRandomSetAt(0);
        // The set's download is held too, except when it is to store first.
        scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold(), order == Order::SetFirst ? 1 : -1);
        scope.engine->refresh();
        ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }, 60000));
        ASSERT_EQ(scope.engine->randomPhotos().size(), 1);
        const PhotoPtr photo = scope.engine->randomPhotos().first();
        const QString id = photo->id();
        const QString downloads = u"/img/wp/" + id;
        const QString picture = scope.inFolder(id + u".heic");
        ASSERT_EQ(scope.service.heldCount(downloads), 1);

        Answers set;
        scope.engine->setDesktopImage(photo, std::nullopt, set.completion());
        switch (order) {
        case Order::ChangeFirst:
            ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount(downloads) == 2; }, 60000));
            ASSERT_TRUE(scope.service.releaseNext(downloads)); // the oldest: the change's
            ASSERT_TRUE(waitUntil([&] { return OwnDownloads::of(id, picture) == OwnDownloads::Verdict::Ours; }, 60000));
            ASSERT_TRUE(scope.service.releaseNext(downloads));
            finish(scope);
            break;
        case Order::SetFirst:
            finish(scope);
            EXPECT_EQ(set.received, QList<bool>{true});
            ASSERT_TRUE(scope.service.releaseNext(downloads));
            break;
        case Order::SetCancelled:
            ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount(downloads) == 2; }, 60000));
            scope.engine->cancelSetDesktopImage();
            EXPECT_EQ(set.received, QList<bool>{false});
            scope.service.clearScripts();
            scope.service.release();
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }, 60000));
        settle(scope);
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        settle(scope);

        EXPECT_EQ(set.received, QList<bool>{order != Order::SetCancelled});
        EXPECT_FALSE(scope.engine->isProgress());
        EXPECT_EQ(OwnDownloads::of(id, picture), OwnDownloads::Verdict::Ours);
        EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{id + u".heic"})
            << "one picture, nothing partial";
        const QStringList calls = scope.calls();
        ASSERT_GE(calls.size(), 2);
        EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{u"eDP-1=Orvane/" + id + u".heic", u"HDMI-1=Orvane/" + id + u".heic"}));
        const PhotoPtr stored = scope.realm->object<Photo>(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status(), QStringLiteral("active"));
        EXPECT_TRUE(libraryIds().contains(id));
    }
}

// The user sets a photo that is not stored; while the set waits, an auto-changing change picks the
// same photo, stores it and downloads and shows its picture. The set then ends without applying
// (cancelled, or replaced by another photo): the photo is the change's now, so it stays with its
// picture, as a photo of the auto-changing set.
TEST(SetPhoto, APhotoTheAutoChangeStoredMeanwhileStaysWhenTheSetEndsEarly)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "cancelled");
        EngineScope scope;
        scope.prefs().setIsSetWallpaperForScreens(true); // one picture for all screens
        scope.prefs().setIsRandomWallpaper(true);
        scope.prefs().setLastRandomSetAt(0);
        scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::hold(), 2);
        const QString id = QStringLiteral("random-1"); // the change's first pick
        const QString picture = scope.inFolder(id + u".heic");
        Answers set, other;
        scope.engine->setDesktopImage(servicePhoto(id), std::nullopt, set.completion());
        ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));

        scope.engine->refresh();
        // One request at a time to the service: the change's waits behind the set's reaction
        // until that one times out. The reaction's next attempt is held too, so the set still
        // waits while the change runs.
        ASSERT_TRUE(waitUntil([&] { return Network::shared()->client()->pendingCount() == 2; }));
        scope.time.scheduler().advance(GraphQLClient::defaultTimeoutMs);
        ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }, 60000));
        ASSERT_EQ(scope.engine->latestRandomPhotoIds(), QStringList{id});
        ASSERT_TRUE(waitUntil([&] { return scope.calls().contains(u"eDP-1=Orvane/" + id + u".heic"); }, 60000));

        if (replaced) {
            setBefore(scope, QStringLiteral("b"));
            scope.engine->setDesktopImage(servicePhoto(QStringLiteral("b")), std::nullopt, other.completion());
            finish(scope);
            EXPECT_EQ(other.received, QList<bool>{true});
        } else {
            scope.engine->cancelSetDesktopImage();
        }
        scope.service.release();
        settle(scope);
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        settle(scope);

        EXPECT_EQ(set.received, QList<bool>{false});
        const PhotoPtr stored = scope.realm->object<Photo>(id);
        ASSERT_TRUE(stored) << "the change's record stays";
        EXPECT_EQ(stored->type(), QStringLiteral("random"));
        EXPECT_TRUE(libraryIds().contains(id));
        EXPECT_TRUE(QFileInfo::exists(picture)) << "the change's download stays";
        EXPECT_EQ(OwnDownloads::of(id, picture), OwnDownloads::Verdict::Ours);
    }
}

// The views reach the shared engine (not an instance of their own) and follow its progress.
TEST(SetPhoto, TheViewsSeeTheSharedEngine)
{
    EngineScope scope;
    Shared<DesktopImageManager>::replace(scope.engine.get());
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&qml);
        component.setData("import QtQml\nimport Orvane.Wallpaper\nQtObject {\n"
                          "  property QtObject engine: DesktopImageManager\n"
                          "  property bool progress: DesktopImageManager.isProgress\n"
                          "  property string photoId: DesktopImageManager.photo.id ?? \"\"\n}",
                          QUrl(QStringLiteral("qrc:/engine-test.qml")));
        const std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        EXPECT_EQ(view->property("engine").value<QObject *>(), scope.engine.get());

        setBefore(scope, QStringLiteral("v"));
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("v")), std::nullopt, {});
        EXPECT_TRUE(view->property("progress").toBool());
        EXPECT_EQ(view->property("photoId").toString(), QStringLiteral("v"));
        finish(scope);
        EXPECT_FALSE(view->property("progress").toBool());
    }
    Shared<DesktopImageManager>::reset();
}

// A set cancelled or replaced before its picture is applied takes out of the library the photo it
// put there, as a failed set does; a photo the library held before stays.
TEST(SetPhoto, ASetEndedEarlyLeavesTheLibraryAsItWas)
{
    const struct
    {
        const char *name;
        const char *stage; // where the set waits when it is ended
        bool replaced;     // by a set of another photo, else cancelled
        bool storedBefore;
        QStringList library;
    } cases[] = {
        {"cancelled waiting for the reaction", "CreateReaction", false, false, {}},
        {"cancelled while downloading", "/img/wp/", false, false, {}},
        {"replaced waiting for the reaction", "CreateReaction", true, false, {QStringLiteral("b")}},
        {"replaced while downloading", "/img/wp/", true, false, {QStringLiteral("b")}},
        {"cancelled, a photo of the library", "/img/wp/", false, true, {QStringLiteral("a")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScope scope;
        scope.service.script(QString::fromLatin1(c.stage), FixtureFault::hold(), 1);
        if (c.storedBefore) {
            ASSERT_TRUE(Library::defaultLibrary()->addPhoto(servicePhoto(QStringLiteral("a"))));
        }
        Answers first, second;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("a")), std::nullopt, first.completion());
        ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }));
        EXPECT_TRUE(libraryIds().contains(QStringLiteral("a")));
        if (c.replaced) {
            setBefore(scope, QStringLiteral("b"));
            scope.engine->setDesktopImage(servicePhoto(QStringLiteral("b")), std::nullopt, second.completion());
            finish(scope);
        } else {
            scope.engine->cancelSetDesktopImage();
        }
        scope.service.release();
        settle(scope);
        EXPECT_EQ(first.received, QList<bool>{false});
        EXPECT_EQ(libraryIds(), c.library);
        EXPECT_EQ(RealmManager::shared()->object<Photo>(QStringLiteral("a")) != nullptr, c.storedBefore);
    }
}

// An auto-changing change (one picture per screen, a notch-free variant to make for the second)
// is still being handed to a slow desktop when the user sets a photo on every screen, without
// variants: the applies run one after another, so every screen ends with the photo, never with a
// picture of each.
TEST(SetPhoto, OverlappingAppliesRunOneAfterAnother)
{
    HeldDesktop held; // outlives the engine
    EngineScope scope;
    ReleasedAtEnd release{held};
    scope.engine = std::make_unique<DesktopImageManager>(&held);
    scope.prefs().setIsMakeTheNotchDisappear(true);
    scope.prefs().setIsEnableOnMacBookScreenOnly(false);
    const QStringList changeFiles{writeHalves(scope.inFolder(QStringLiteral("r1.heic")), {800, 600}),
                                  writeHalves(scope.inFolder(QStringLiteral("r2.heic")), {5120, 2880})};
    setBefore(scope, QStringLiteral("p"));

    Answers change, set;
    scope.engine->setDesktopImages(changeFiles, DesktopImageManager::targetScreens(true), change.applyCompletion());
    ASSERT_TRUE(waitUntil([&] { return held.entered == 1; }, 60000)); // after a 5K variant is made
    scope.prefs().setIsMakeTheNotchDisappear(false); // the options of each apply are those at its call
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p")), true, set.completion());
    held.gate.release();
    finish(scope);
    ASSERT_TRUE(change.wait());
    EXPECT_EQ(change.received, QList<bool>{true});
    EXPECT_EQ(set.received, QList<bool>{true});
    EXPECT_EQ(held.calls(), (QStringList{QStringLiteral("eDP-1=r1.heic"), QStringLiteral("HDMI-1=r2.heic"), QStringLiteral("eDP-1=p.heic"), QStringLiteral("HDMI-1=p.heic")}));
    for (const ScreenInfo &screen : DesktopImageManager::targetScreens(true))
        EXPECT_EQ(held.current(screen), scope.inFolder(QStringLiteral("p.heic"))) << screen.id.toStdString();
}
