// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "FileIdentity.h"
#include "Library.h"
#include "OwnDownloads.h"
#include "RestoredFile.h"
#include "UID.h"

#include <QStandardPaths>

inline void PrintTo(OwnDownloads::Verdict verdict, std::ostream *os)
{
    constexpr const char *names[] = {"Ours", "NotOurs", "Unrecorded"};
    *os << names[int(verdict)];
}

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PhotoPtr servicePhoto(const QString &id)
{
    return Photo::make({.id = id, .type = QStringLiteral("photo"), .width = 1920, .height = 1080});
}

// The library's imported picture of this file name, or none.
PhotoPtr importedPicture(EngineScope &scope, const QString &fileName)
{
    const PhotoPtr photo = scope.realm->object<Photo>(UID::md5Hex(fileName));
    if (!photo || photo->type() != u"locally" || photo->filename() != fileName)
        return {};
    for (const PhotoPtr &listed : Library::defaultLibrary()->photos()) {
        if (listed->id() == photo->id())
            return photo;
    }
    return {};
}

// What each screen shows, as "screen=file name" ("-" for nothing).
QStringList shown(EngineScope &scope, DesktopPicture &desktop)
{
    QStringList out;
    for (const ScreenInfo &screen : scope.screens.source.screens())
        out << screen.id + u'=' + QFileInfo(desktop.current(screen).value_or(QStringLiteral("-"))).fileName();
    return out;
}

// Waits until the folder's batches up to now have been handled: a marker dropped now has been
// imported, and a file under a recorded download's name has had the time to settle. `workersFree`:
// false while a worker is held (by the desktop), which is then not waited for.
void handleFolderEvents(EngineScope &scope, bool workersFree = true)
{
    static int markers = 0;
    const QString marker = QStringLiteral("marker-%1.jpg").arg(++markers);
    dropIntoFolder(scope, marker, {640, 400});
    const auto imported = [&] { return importedPicture(scope, marker) != nullptr; };
    if (workersFree) {
        ASSERT_TRUE(handleFolderEventsUntil(scope, imported));
        scope.time.scheduler().advance(PictureFolderImport::settleMs);
        drain();
        return;
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
            return imported();
        },
        30000));
    scope.time.scheduler().advance(PictureFolderImport::settleMs);
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// Sets the service photo `id` on every screen (its picture downloaded first) and lets its
// finish pass: the first set of this scope.
void setDownloaded(EngineScope &scope, const QString &id)
{
    Answers first;
    scope.engine->setDesktopImage(servicePhoto(id), true, first.completion());
    ASSERT_TRUE(waitUntil([&] { return scope.time.scheduler().scheduledDelays().contains(DesktopImageManager::finishDelayMs); }, 60000));
    scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
    ASSERT_EQ(first.received, QList<bool>{true});
}

} // namespace

// The user's picture comes into the folder under a service photo's name while that photo's
// picture downloads (held). The download fails and leaves it; the picture never goes to the
// desktop as the service photo, the photo does not turn active, the import takes the picture as
// the user's own, and retiring or setting the service photo later leaves it as it is.
TEST(OwnDownloads, AUsersPictureThatComesDuringTheDownloadStaysTheirs)
{
    for (const bool autoChange : {true, false}) {
        SCOPED_TRACE(autoChange ? "auto-changing set" : "set of a photo");
        EngineScope scope;
        scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
        scope.engine->startWatchingDesktopImageDirectory();
        const QString id = autoChange ? QStringLiteral("random-1") : QStringLiteral("p1");
        const QString name = id + u".heic";

        scope.service.script(QStringLiteral("/img/wp/"), FixtureFault::hold());
        Answers set;
        if (autoChange) {
            scope.prefs().setIsRandomWallpaper(true);
            scope.prefs().setLastRandomSetAt(0);
            scope.engine->refresh();
            ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 2; }, 60000));
        } else {
            scope.engine->setDesktopImage(servicePhoto(id), true, set.completion());
            ASSERT_TRUE(waitUntil([&] { return scope.service.heldCount() == 1; }, 60000));
        }
        dropIntoFolder(scope, name, {1600, 1000}, Qt::green, Qt::yellow);
        const QByteArray users = bytesOf(scope.inFolder(name));
        ASSERT_FALSE(users.isEmpty());
        handleFolderEvents(scope);
        EXPECT_TRUE(importedPicture(scope, name)) << "the user's picture joins the library as theirs";

        scope.service.clearScripts();
        scope.service.release();
        if (autoChange) {
            ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }, 60000));
            drain();
            EXPECT_EQ(shown(scope, scope.desktop), (QStringList{QStringLiteral("eDP-1=-"), QStringLiteral("HDMI-1=random-2.heic")}));
            const PhotoPtr photo = scope.realm->object<Photo>(id);
            ASSERT_TRUE(photo);
            EXPECT_EQ(photo->status(), QStringLiteral("pending")) << "its download stored nothing";
            // The next change retires the photo.
            scope.prefs().setLastRandomSetAt(0);
            scope.engine->refresh();
            ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }, 60000));
            drain();
            EXPECT_EQ(shown(scope, scope.desktop), (QStringList{QStringLiteral("eDP-1=random-3.heic"), QStringLiteral("HDMI-1=random-4.heic")}));
        } else {
            ASSERT_TRUE(set.wait());
            EXPECT_EQ(set.received, QList<bool>{false});
            drain();
            EXPECT_TRUE(scope.desktop.calls().isEmpty());
            // Set again, it is refused: the name is the user's picture's.
            Answers again;
            scope.engine->setDesktopImage(servicePhoto(id), true, again.completion());
            ASSERT_TRUE(again.wait());
            EXPECT_EQ(again.received, QList<bool>{false});
            drain();
            EXPECT_TRUE(scope.desktop.calls().isEmpty());
        }
        EXPECT_FALSE(scope.realm->object<Photo>(id)) << "the service photo has left";
        EXPECT_TRUE(bytesOf(scope.inFolder(name)) == users) << "the user's picture is as it was";
        EXPECT_TRUE(importedPicture(scope, name));
        scope.engine->stopWatchingDesktopImageDirectory();
    }
}

// A set whose picture has been downloaded ends (replaced by another photo, or cancelled) while
// its apply waits behind a slow desktop. Its photo leaves the library and its downloaded picture
// goes with it once the desktop is free; the folder's import never takes that picture for the
// user's, and the photo can be set again at once.
TEST(OwnDownloads, ASetEndedBeforeItsApplyLeavesNothingInTheWay)
{
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "cancelled");
        HeldDesktop held; // outlives the engine
        EngineScope scope;
        ReleasedAtEnd release{held};
        scope.engine = std::make_unique<DesktopImageManager>(&held);
        scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
        scope.engine->startWatchingDesktopImageDirectory();

        // The desktop is busy with an earlier apply (an auto-changing change, say).
        Answers busy;
        scope.engine->setDesktopImages({writeHalves(QDir(scope.realm.dir()).filePath(QStringLiteral("earlier.jpg")), {800, 600})},
                                       DesktopImageManager::targetScreens(true), busy.applyCompletion());
        ASSERT_TRUE(waitUntil([&] { return held.entered == 1; }, 60000));

        Answers first;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p1")), true, first.completion());
        // Its picture is fetched; its apply is to wait behind the busy desktop.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(scope.inFolder(QStringLiteral("p1.heic"))); }, 60000));
        ASSERT_TRUE(first.received.isEmpty());

        Answers second;
        if (replaced) {
            ASSERT_TRUE(Library::defaultLibrary()->addPhoto(servicePhoto(QStringLiteral("p2"))));
            writeHalves(scope.inFolder(QStringLiteral("p2.heic")), {800, 600});
            scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p2")), true, second.completion());
        } else {
            scope.engine->cancelSetDesktopImage();
        }
        EXPECT_EQ(first.received, QList<bool>{false});
        EXPECT_FALSE(scope.realm->object<Photo>(QStringLiteral("p1")));
        handleFolderEvents(scope, false);
        EXPECT_FALSE(importedPicture(scope, QStringLiteral("p1.heic"))) << "the download is not the user's picture";

        held.gate.release();
        if (replaced) {
            ASSERT_TRUE(waitUntil([&] { return scope.time.scheduler().scheduledDelays().contains(DesktopImageManager::finishDelayMs); }, 60000));
            scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
            EXPECT_EQ(second.received, QList<bool>{true});
        }
        ASSERT_TRUE(busy.wait());
        drain();
        EXPECT_EQ(shown(scope, held), replaced ? (QStringList{QStringLiteral("eDP-1=p2.heic"), QStringLiteral("HDMI-1=p2.heic")})
                                               : (QStringList{QStringLiteral("eDP-1=earlier.jpg"), QStringLiteral("HDMI-1=earlier.jpg")}));
        EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("p1.heic")))) << "the ended set's download is gone";

        Answers again;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p1")), true, again.completion());
        ASSERT_TRUE(waitUntil([&] { return scope.time.scheduler().scheduledDelays().count(DesktopImageManager::finishDelayMs) == (replaced ? 2 : 1); }, 60000));
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        EXPECT_EQ(again.received, QList<bool>{true});
        EXPECT_EQ(shown(scope, held), (QStringList{QStringLiteral("eDP-1=p1.heic"), QStringLiteral("HDMI-1=p1.heic")}));
        EXPECT_TRUE(scope.realm->object<Photo>(QStringLiteral("p1")));
        handleFolderEvents(scope);
        EXPECT_FALSE(importedPicture(scope, QStringLiteral("p1.heic")));
        scope.engine->stopWatchingDesktopImageDirectory();
    }
}

// The folder's import judges a file under a service photo's name by what the photo's downloads
// stored, on the GUI thread: there, a download's file is never found in place before it is
// recorded as the photo's, whether it takes a free name or replaces the photo's earlier file.
TEST(OwnDownloads, ADownloadedFileIsThePhotosFromTheMomentItIsInPlace)
{
    for (const bool replaces : {false, true}) {
        SCOPED_TRACE(replaces ? "replacing the photo's file" : "a free name");
        EngineScope scope;
        const QString destination = scope.inFolder(QStringLiteral("p1.heic"));
        if (replaces) {
            ASSERT_NO_FATAL_FAILURE(setDownloaded(scope, QStringLiteral("p1")));
            ASSERT_EQ(OwnDownloads::of(QStringLiteral("p1"), destination), OwnDownloads::Verdict::Ours);
        }
        const std::optional<FileIdentity> before = FileIdentity::of(destination);

        QList<bool> done;
        scope.engine->downloadImage(scope.service.url(QStringLiteral("/img/wp/p1")), destination, {},
                                    [&](const Result<QString> &file) { done << bool(file); }, QStringLiteral("p1"));
        // Each look comes after the workers have ended: a file that a worker moved in would be
        // found here before the GUI thread had heard of it.
        ASSERT_TRUE(waitUntil([&] { Dispatch::waitForWorkers(); return FileIdentity::of(destination) != before; }, 30000));
        EXPECT_TRUE(FileIdentity::of(destination));
        EXPECT_EQ(OwnDownloads::of(QStringLiteral("p1"), destination), OwnDownloads::Verdict::Ours);
        ASSERT_TRUE(waitUntil([&] { return !done.isEmpty(); }, 30000));
        EXPECT_EQ(done, QList<bool>{true});
    }
}

// A photo's downloaded picture that the user has since replaced with a picture of their own (moved
// over it under the same name) is no longer the photo's: setting the photo refuses it, deleting
// the photo leaves it where it is, and the import takes it as the user's. Photos whose downloads
// were never recorded (a library from before) are set and deleted as before, the deleted picture
// going to the Trash.
TEST(OwnDownloads, OnlyTheFileTheDownloadStoredIsThePhotos)
{
    EngineScope scope;
    scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
    scope.engine->startWatchingDesktopImageDirectory();
    ASSERT_NO_FATAL_FAILURE(setDownloaded(scope, QStringLiteral("p1")));
    handleFolderEvents(scope);
    EXPECT_FALSE(importedPicture(scope, QStringLiteral("p1.heic"))) << "its own download";

    dropIntoFolder(scope, QStringLiteral("p1.heic"), {1600, 1000}, Qt::green, Qt::yellow);
    const QByteArray users = bytesOf(scope.inFolder(QStringLiteral("p1.heic")));
    const PhotoPtr stored = scope.realm->object<Photo>(QStringLiteral("p1"));
    ASSERT_TRUE(stored);
    Answers again;
    scope.engine->setDesktopImage(stored, true, again.completion());
    EXPECT_EQ(again.received, QList<bool>{false});
    scope.engine->deletePhotoFiles(stored);
    EXPECT_FALSE(scope.realm->object<Photo>(QStringLiteral("p1")));
    EXPECT_TRUE(bytesOf(scope.inFolder(QStringLiteral("p1.heic"))) == users) << "the user's picture is as it was";
    handleFolderEvents(scope);
    EXPECT_TRUE(importedPicture(scope, QStringLiteral("p1.heic")));

    // From a library kept before downloads were recorded.
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(servicePhoto(QStringLiteral("old"))));
    writeHalves(scope.inFolder(QStringLiteral("old.heic")), {800, 600});
    handleFolderEvents(scope);
    EXPECT_FALSE(importedPicture(scope, QStringLiteral("old.heic")));
    Answers old;
    scope.engine->setDesktopImage(scope.realm->object<Photo>(QStringLiteral("old")), true, old.completion());
    ASSERT_TRUE(waitUntil([&] { return scope.time.scheduler().scheduledDelays().count(DesktopImageManager::finishDelayMs) == 2; }, 60000));
    scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
    EXPECT_EQ(old.received, QList<bool>{true});
    scope.engine->deletePhotoFiles(scope.realm->object<Photo>(QStringLiteral("old")));
    EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("old.heic"))));
    EXPECT_TRUE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                  + QStringLiteral("/Trash/files/old.heic")));
    scope.engine->stopWatchingDesktopImageDirectory();
}

// A returning user's picture folder restored from a backup (or synced, or moved to another disk):
// each file written again under its own name with its own size and modification time, but as a
// new file, or deleted and extracted again from a tar archive, with whole seconds and (as ext4
// often does) on the inode the download's file had. A photo's downloaded picture is still the
// photo's: the import does not take it as the user's, setting the photo again uses it without
// downloading it, and deleting the photo deletes it. A file put back with another time is not
// proven the photo's: it stays as it is and joins the library as the user's.
TEST(OwnDownloads, APictureRestoredUnderItsNameIsStillThePhotos)
{
    using RestoredFile::Time;
    // None: extracted again by tar.
    for (const std::optional<Time> time : {std::optional(Time::Nanoseconds), std::optional(Time::Seconds),
                                           std::optional(Time::SecondLater), std::optional<Time>()}) {
        SCOPED_TRACE(time ? RestoredFile::name(*time) : "extracted again by tar");
        const bool still = time != Time::SecondLater;
        EngineScope scope;
        scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
        scope.engine->startWatchingDesktopImageDirectory();
        ASSERT_NO_FATAL_FAILURE(setDownloaded(scope, QStringLiteral("p1")));
        const QString picture = scope.inFolder(QStringLiteral("p1.heic"));
        const std::optional<FileIdentity> downloaded = FileIdentity::of(picture);
        ASSERT_TRUE(downloaded);
        const QByteArray bytes = bytesOf(picture);

        if (time) {
            RestoredFile::restore(picture, *time);
            ASSERT_NE(FileIdentity::of(picture)->inode, downloaded->inode);
        } else {
            // The download's file had a fraction of a second, which tar drops.
            ASSERT_TRUE(RestoredFile::setModified(picture, {1'700'000'000, 987'654'321}));
            const FileIdentity stored = *FileIdentity::of(picture);
            RestoredFile::extractAgainWithTar(picture);
            const FileIdentity extracted = *FileIdentity::of(picture);
            // Recorded on the inode the extracted file has, whether or not this file system gave
            // the old one back.
            OwnDownloads::stored(QStringLiteral("p1"), picture,
                                 {extracted.device, extracted.inode, stored.size, stored.modifiedNs});
        }
        handleFolderEvents(scope);
        EXPECT_EQ(importedPicture(scope, QStringLiteral("p1.heic")) == nullptr, still);
        EXPECT_EQ(OwnDownloads::of(QStringLiteral("p1"), picture),
                  still ? OwnDownloads::Verdict::Ours : OwnDownloads::Verdict::NotOurs);

        scope.service.clearRequests();
        Answers again;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p1")), true, again.completion());
        if (still) {
            ASSERT_TRUE(waitUntil([&] { return scope.time.scheduler().scheduledDelays().count(DesktopImageManager::finishDelayMs) == 2; }, 60000));
            scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        }
        ASSERT_TRUE(again.wait());
        EXPECT_EQ(again.received, QList<bool>{still});
        EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty()) << "nothing downloaded again";
        drain();
        EXPECT_EQ(shown(scope, scope.desktop), (QStringList{QStringLiteral("eDP-1=p1.heic"), QStringLiteral("HDMI-1=p1.heic")}));
        EXPECT_EQ(scope.desktop.calls().size(), still ? 4 : 2);
        EXPECT_TRUE(bytesOf(picture) == bytes) << "the picture is as it was";

        scope.engine->deletePhotoFiles(scope.realm->object<Photo>(QStringLiteral("p1")));
        EXPECT_EQ(QFileInfo::exists(picture), !still);
        scope.engine->stopWatchingDesktopImageDirectory();
    }
}

// The picture folder changed and changed back (as a run on the default folder does while the
// chosen folder's disk is away): photo p1 downloaded into folder A, then anew into folder B, then
// A chosen again. A's file is still the photo's: setting the photo uses it without a download, a
// full import of A leaves it out of the library, and deleting the photo deletes it as it would
// have with one folder all along. B keeps its file, as a folder left keeps its pictures.
TEST(OwnDownloads, AFolderChosenAgainStillHoldsThePhotosPicture)
{
    EngineScope scope;
    const QString a = scope.folder();
    const QString b = QDir(scope.realm.dir()).filePath(QStringLiteral("Elsewhere/Orvane"));
    const auto setAndFinish = [&](qsizetype finishes) {
        Answers set;
        scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p1")), true, set.completion());
        EXPECT_TRUE(waitUntil([&] { return set.received.size() == 1 || scope.time.scheduler().scheduledDelays().count(DesktopImageManager::finishDelayMs) == finishes; }, 60000));
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        EXPECT_TRUE(set.wait());
        return set.received;
    };
    ASSERT_NO_FATAL_FAILURE(setDownloaded(scope, QStringLiteral("p1")));
    ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(b));
    EXPECT_EQ(setAndFinish(2), QList<bool>{true});
    ASSERT_TRUE(QFileInfo::exists(b + u"/p1.heic")) << "downloaded anew into B";

    ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(a));
    scope.service.clearRequests();
    const qsizetype callsBefore = scope.desktop.calls().size();
    EXPECT_EQ(setAndFinish(3), QList<bool>{true}) << "A's file is the photo's own";
    EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty()) << "nothing downloaded again";
    drain();
    const QString inA = QDir(scope.realm.dir()).relativeFilePath(a + u"/p1.heic");
    EXPECT_EQ(scope.calls(callsBefore), (QStringList{u"eDP-1=" + inA, u"HDMI-1=" + inA}));

    dropIntoFolder(scope, QStringLiteral("marker.jpg"));
    scope.engine->importDesktopImageDirectory();
    ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return importedPicture(scope, QStringLiteral("marker.jpg")) != nullptr; }));
    scope.time.scheduler().advance(2 * PictureFolderImport::settleMs);
    drain();
    EXPECT_FALSE(importedPicture(scope, QStringLiteral("p1.heic"))) << "not the user's picture";

    scope.engine->deletePhotoFiles(scope.realm->object<Photo>(QStringLiteral("p1")));
    EXPECT_FALSE(QFileInfo::exists(a + u"/p1.heic"));
    EXPECT_FALSE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + QStringLiteral("/Trash/files/p1.heic")))
        << "deleted, as the photo's own download";
    EXPECT_TRUE(QFileInfo::exists(b + u"/p1.heic"));
}

// The picture folder is moved away and put back while the program runs, the photo's downloaded
// picture still being written by the restore: it grows between the looks at the folder, is
// closed, and only then gets its modification time back (as tar and cp -p do). At no point is it
// taken for the user's picture; once put back whole it is the photo's again: set without a
// download, deleted with the photo.
TEST(OwnDownloads, APictureStillBeingPutBackIsNotTakenForTheUsers)
{
    EngineScope scope;
    scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
    scope.engine->startWatchingDesktopImageDirectory();
    ASSERT_NO_FATAL_FAILURE(setDownloaded(scope, QStringLiteral("p1")));
    const QString folder = scope.folder();
    const QString picture = scope.inFolder(QStringLiteral("p1.heic"));
    const QByteArray bytes = bytesOf(picture);
    // Downloaded a while ago: a file written now has another time.
    const struct timespec modified = {1'700'000'000, 250'000'000};
    ASSERT_TRUE(RestoredFile::setModified(picture, modified));
    OwnDownloads::stored(QStringLiteral("p1"), picture, *FileIdentity::of(picture));

    ASSERT_TRUE(QDir().rename(folder, folder + u".away"));
    for (int i = 0; i < 3; ++i)
        scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
    drain();

    // The restore makes the folder, then writes the picture in pieces.
    const QString staging = QDir(scope.realm.dir()).filePath(QStringLiteral("restoring"));
    ASSERT_TRUE(QDir().mkpath(staging + u"/.thumb"));
    QFile restoring(staging + u"/p1.heic");
    ASSERT_TRUE(restoring.open(QIODevice::WriteOnly));
    qsizetype written = bytes.size() / 3;
    restoring.write(bytes.left(written));
    restoring.flush();
    ASSERT_TRUE(QDir().rename(staging, folder));
    const auto look = [&] {
        scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
        drain();
    };
    for (int i = 0; i < 6; ++i) { // the folder is seen back and looked at afresh meanwhile
        look();
        ASSERT_FALSE(importedPicture(scope, QStringLiteral("p1.heic"))) << "taken with " << written << " of " << bytes.size() << " bytes";
        restoring.write(bytes.mid(written, 64));
        restoring.flush();
        written += 64;
    }
    restoring.write(bytes.mid(written));
    restoring.close();
    for (int i = 0; i < 2; ++i) { // whole, but not yet with its time
        look();
        ASSERT_FALSE(importedPicture(scope, QStringLiteral("p1.heic"))) << "taken before its time was set back";
    }
    ASSERT_TRUE(RestoredFile::setModified(picture, modified));
    handleFolderEvents(scope);
    scope.time.scheduler().advance(2 * PictureFolderImport::settleMs);
    drain();
    EXPECT_FALSE(importedPicture(scope, QStringLiteral("p1.heic")));
    EXPECT_EQ(OwnDownloads::of(QStringLiteral("p1"), picture), OwnDownloads::Verdict::Ours);

    scope.service.clearRequests();
    Answers again;
    scope.engine->setDesktopImage(servicePhoto(QStringLiteral("p1")), true, again.completion());
    ASSERT_TRUE(waitUntil([&] { return !again.received.isEmpty() || scope.time.scheduler().scheduledDelays().count(DesktopImageManager::finishDelayMs) == 2; }, 60000));
    scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
    ASSERT_TRUE(again.wait());
    EXPECT_EQ(again.received, QList<bool>{true});
    EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty()) << "nothing downloaded again";
    scope.engine->deletePhotoFiles(scope.realm->object<Photo>(QStringLiteral("p1")));
    EXPECT_FALSE(QFileInfo::exists(picture));
    scope.engine->stopWatchingDesktopImageDirectory();
}

namespace {

// The service photo `id` joins the library and its picture is downloaded into the picture folder
// in force, as an auto-changing change stores it: recorded as the photo's, on no screen.
void downloadInto(EngineScope &scope, const QString &id)
{
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(servicePhoto(id)));
    QList<bool> done;
    scope.engine->downloadImage(scope.service.url(u"/img/wp/" + id), scope.inFolder(id + u".heic"), {},
                                [&](const Result<QString> &file) { done << bool(file); }, id);
    ASSERT_TRUE(waitUntil([&] { return !done.isEmpty(); }, 30000));
    ASSERT_EQ(done, QList<bool>{true});
    ASSERT_EQ(OwnDownloads::of(id, scope.inFolder(id + u".heic")), OwnDownloads::Verdict::Ours);
}

QString trashed(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files/" + name;
}

} // namespace

// The picture folder reached by another path than the one its downloads were stored under: through
// a symbolic link on the way, or by its real path after the downloads went through the link (as a
// home folder reached under a new path is). The photo's downloaded picture is still its own: set
// without a download, deleted (not trashed) with the photo, its records with it.
TEST(OwnDownloads, AFolderReachedByAnotherPathStillHoldsThePhotosPicture)
{
    for (const bool nowThroughLink : {true, false}) {
        SCOPED_TRACE(nowThroughLink ? "stored under the real path, now reached through a link"
                                    : "stored through a link, now reached by the real path");
        EngineScope scope;
        const QString real = QDir(scope.realm.dir()).filePath(QStringLiteral("Disk"));
        const QString link = QDir(scope.realm.dir()).filePath(QStringLiteral("Home"));
        ASSERT_TRUE(QDir().mkpath(real));
        ASSERT_TRUE(QFile::link(real, link));
        ASSERT_TRUE(scope.prefs().setDesktopImageDirectory((nowThroughLink ? real : link) + u"/Orvane"));
        ASSERT_NO_FATAL_FAILURE(downloadInto(scope, QStringLiteral("p1")));

        ASSERT_TRUE(scope.prefs().setDesktopImageDirectory((nowThroughLink ? link : real) + u"/Orvane"));
        const QString picture = scope.inFolder(QStringLiteral("p1.heic"));
        ASSERT_TRUE(QFileInfo::exists(picture));
        EXPECT_EQ(OwnDownloads::of(QStringLiteral("p1"), picture), OwnDownloads::Verdict::Ours);

        scope.service.clearRequests();
        Answers set;
        scope.engine->setDesktopImage(scope.realm->object<Photo>(QStringLiteral("p1")), true, set.completion());
        EXPECT_TRUE(waitUntil([&] { return !set.received.isEmpty() || scope.time.scheduler().scheduledDelays().contains(DesktopImageManager::finishDelayMs); }, 60000));
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        ASSERT_TRUE(set.wait());
        EXPECT_EQ(set.received, QList<bool>{true}) << "the photo's own picture";
        EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty()) << "nothing downloaded again";
        drain();

        scope.engine->deletePhotoFiles(scope.realm->object<Photo>(QStringLiteral("p1")));
        EXPECT_FALSE(QFileInfo::exists(picture));
        EXPECT_FALSE(QFileInfo::exists(trashed(QStringLiteral("p1.heic")))) << "deleted, as the photo's own download";
        EXPECT_FALSE(OwnDownloads::isRecorded(QStringLiteral("p1")));
    }
}

// Photo p1 downloaded into folder A, then deleted while folder B is current. The record of A's
// file goes only when A is there and the file is not, or is another file. While A is away (its
// disk unplugged: here renamed away) the record stays, and once A is back its file is still the
// photo's own, not a picture of the user's.
TEST(OwnDownloads, ARecordIsForgottenOnlyWhenItsFolderIsThereWithoutItsFile)
{
    enum class Change { FolderAway, FileDeleted, FileReplaced };
    const struct
    {
        Change change;
        const char *name;
        bool kept;
    } cases[] = {
        {Change::FolderAway, "the folder is away", true},
        {Change::FileDeleted, "the file was deleted", false},
        {Change::FileReplaced, "another file took its name", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScope scope;
        const QString a = scope.folder();
        const QString inA = scope.inFolder(QStringLiteral("p1.heic"));
        ASSERT_NO_FATAL_FAILURE(downloadInto(scope, QStringLiteral("p1")));
        ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(QDir(scope.realm.dir()).filePath(QStringLiteral("Elsewhere/Orvane"))));
        switch (c.change) {
        case Change::FolderAway:
            ASSERT_TRUE(QDir().rename(a, a + u".away"));
            break;
        case Change::FileDeleted:
            ASSERT_TRUE(QFile::remove(inA));
            break;
        case Change::FileReplaced:
            writeHalves(inA, {700, 500}, Qt::green, Qt::yellow);
            break;
        }

        scope.engine->deletePhotoFiles(scope.realm->object<Photo>(QStringLiteral("p1")));
        EXPECT_FALSE(scope.realm->object<Photo>(QStringLiteral("p1")));
        if (c.change == Change::FolderAway) {
            ASSERT_TRUE(QDir().rename(a + u".away", a));
        }
        EXPECT_EQ(OwnDownloads::isRecorded(QStringLiteral("p1")), c.kept);
        EXPECT_EQ(OwnDownloads::of(QStringLiteral("p1"), inA),
                  c.kept ? OwnDownloads::Verdict::Ours : OwnDownloads::Verdict::Unrecorded);
    }
}

// Photos p1 and p2 downloaded into folder A, then deleted while folder B is current (A there all
// along, or away meanwhile): their downloads stay in A, and a picture of the user's takes p2's
// name there. Once A is current again (chosen again, or the folder in force at start-up), p1's
// download goes as it would have gone with the photo, and its record with it; the user's picture
// stays as it is.
TEST(OwnDownloads, ADownloadLeftInAnEarlierFolderGoesWhenThatFolderIsCurrentAgain)
{
    const struct
    {
        bool away;
        bool startUp;
        const char *name;
        bool unknownOnScreen = false; // the desktop cannot say what it shows after the restart
    } cases[] = {
        {false, false, "chosen again"},
        {true, false, "away meanwhile, chosen again"},
        {false, true, "in force at start-up"},
        {false, true, "in force at start-up, on a desktop that cannot be asked", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EngineScope scope;
        const QString a = scope.folder();
        ASSERT_NO_FATAL_FAILURE(downloadInto(scope, QStringLiteral("p1")));
        ASSERT_NO_FATAL_FAILURE(downloadInto(scope, QStringLiteral("p2")));
        ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(QDir(scope.realm.dir()).filePath(QStringLiteral("Elsewhere/Orvane"))));
        if (c.away) {
            ASSERT_TRUE(QDir().rename(a, a + u".away"));
        }
        scope.engine->deletePhotos({QStringLiteral("p1"), QStringLiteral("p2")});
        drain();
        if (c.away) {
            ASSERT_TRUE(QDir().rename(a + u".away", a));
        }
        ASSERT_TRUE(QFileInfo::exists(a + u"/p1.heic")) << "left in A while B is current";
        const QString users = writeHalves(a + u"/p2.heic", {700, 500}, Qt::green, Qt::yellow);
        const QByteArray usersBytes = bytesOf(users);

        if (c.startUp) {
            scope.engine.reset();
            if (c.unknownOnScreen)
                scope.desktop.forgetWhatItShows();
            ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(a));
            scope.engine = std::make_unique<DesktopImageManager>(&scope.desktop);
            scope.engine->startWatchingDesktopImageDirectory();
        } else {
            ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(a));
        }
        drain();
        if (c.unknownOnScreen) {
            // A screen may show it: it stays, still the photo's own, until that is known.
            EXPECT_TRUE(QFileInfo::exists(a + u"/p1.heic"));
            EXPECT_TRUE(OwnDownloads::isRecorded(QStringLiteral("p1")));
            EXPECT_TRUE(bytesOf(users) == usersBytes);
            scope.engine->stopWatchingDesktopImageDirectory();
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(a + u"/p1.heic")) << "p1's download is gone";
        EXPECT_FALSE(QFileInfo::exists(trashed(QStringLiteral("p1.heic")))) << "deleted, as the photo's own download";
        EXPECT_FALSE(OwnDownloads::isRecorded(QStringLiteral("p1")));
        EXPECT_TRUE(bytesOf(users) == usersBytes) << "the user's picture is as it was";
        EXPECT_FALSE(QFileInfo::exists(trashed(QStringLiteral("p2.heic"))));
        scope.engine->stopWatchingDesktopImageDirectory();
    }
}
