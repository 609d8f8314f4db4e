// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "Library.h"
#include "Network.h"
#include "UID.h"

#include <QNetworkAccessManager>

// The program is about to end without its database: the engine writes nothing more into the
// picture folder or the library, whatever it had under way.

namespace {

QStringList libraryIds()
{
    QStringList ids;
    for (const PhotoPtr &p : Library::defaultLibrary()->photos())
        ids << p->id();
    ids.sort();
    return ids;
}

QStringList folderFiles(EngineScope &scope)
{
    return QDir(scope.folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList thumbnails(EngineScope &scope)
{
    return QDir(scope.prefs().desktopImageThumbDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool noDownloadLeft()
{
    return Network::shared()->http()->findChildren<PictureDownload *>(Qt::FindDirectChildrenOnly).isEmpty();
}

} // namespace

// A change whose pictures were downloading: the downloads are cancelled, nothing comes into the
// folder, the screens keep their pictures and the set before stays, records and files.
TEST(StopWriters, AChangeUnderWayGoesNoFurther)
{
    EngineScope scope;
    runRandomChange(scope);
    scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
    scope.prefs().setLastRandomSetAt(0);
    scope.engine->refresh();
    ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 2; }, 60000));
    const QStringList files = folderFiles(scope);
    const QStringList library = libraryIds();
    const qsizetype applies = scope.desktop.calls().size();

    scope.engine->stopWriters();
    scope.service.clearScripts();
    scope.service.release();
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(noDownloadLeft()) << "each download has answered";
    EXPECT_EQ(folderFiles(scope), files);
    EXPECT_EQ(libraryIds(), library);
    EXPECT_EQ(scope.desktop.calls().size(), applies) << "nothing handed to the desktop";
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-1.heic"))));

    // And no change starts afterwards.
    const qsizetype asked = scope.service.requests(QStringLiteral("RandomPhotos")).size();
    scope.prefs().setLastRandomSetAt(0);
    scope.engine->refresh();
    scope.engine->pickRandomPhotos();
    drain();
    EXPECT_EQ(scope.service.requests(QStringLiteral("RandomPhotos")).size(), asked);
}

// A download asked for after the stop fails at once, without a request.
TEST(StopWriters, LaterDownloadsFailAtOnce)
{
    EngineScope scope;
    scope.engine->stopWriters();
    std::optional<Result<QString>> one;
    std::optional<QList<Result<QString>>> batch;
    scope.engine->downloadImage(scope.service.url(QStringLiteral("/img/wp/p1")), scope.inFolder(QStringLiteral("p1.heic")), {},
                                [&](const Result<QString> &file) { one = file; }, QStringLiteral("p1"));
    scope.engine->downloadAll({scope.service.url(QStringLiteral("/img/wp/p2"))}, {scope.inFolder(QStringLiteral("p2.heic"))},
                              [&](const QList<Result<QString>> &files) { batch = files; }, {QStringLiteral("p2")});
    ASSERT_TRUE(waitUntil([&] { return one && batch; }));
    EXPECT_FALSE(one->ok());
    ASSERT_EQ(batch->size(), 1);
    EXPECT_FALSE(batch->first().ok());
    drain();
    EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty());
    EXPECT_EQ(folderFiles(scope), QStringList());
}

// The picture folder: a batch of events seen before the stop, a picture dropped after it and a
// full import under way import nothing more.
TEST(StopWriters, ThePictureFolderImportsNothingMore)
{
    EngineScope scope;
    scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
    scope.engine->startWatchingDesktopImageDirectory();
    const int pending = scope.time.scheduler().pendingCount();
    dropIntoFolder(scope, QStringLiteral("Before.jpg"));
    ASSERT_TRUE(waitUntil([&] { return scope.time.scheduler().pendingCount() > pending; }))
        << "the watch saw the picture; its batch waits";

    for (int i = 0; i < 24; ++i)
        dropIntoFolder(scope, QStringLiteral("Many-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    scope.engine->importDesktopImageDirectory();
    ASSERT_TRUE(waitUntil([] { return !Library::defaultLibrary()->photos().isEmpty(); }, 60000));

    scope.engine->stopWriters();
    const QStringList imported = libraryIds();
    EXPECT_LT(imported.size(), 24) << "stopped while importing";
    EXPECT_FALSE(imported.contains(UID::md5Hex(QStringLiteral("Before.jpg"))));
    dropIntoFolder(scope, QStringLiteral("After.jpg"));
    for (int i = 0; i < 5; ++i) {
        scope.time.scheduler().advance(PictureFolderImport::settleMs);
        drain();
    }
    EXPECT_EQ(libraryIds(), imported);
    const QStringList made = thumbnails(scope);
    for (const QString &name : {QStringLiteral("Before.jpg"), QStringLiteral("After.jpg")})
        EXPECT_FALSE(made.contains(UID::md5Hex(name) + u".heic")) << name.toStdString();
    EXPECT_EQ(folderFiles(scope).size(), 26) << "every picture stays in the folder";
}
