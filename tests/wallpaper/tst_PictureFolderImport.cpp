// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "CraftedPictures.h"
#include "ImageFileManager.h"
#include "Library.h"
#include "PictureFileCheck.h"
#include "PictureFolderImport.h"
#include "Shared.h"
#include "UID.h"

#include <QDirIterator>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

namespace {

void writeText(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
}

// The library as names: an imported picture by its file name, any other photo by its id.
QStringList libraryNames()
{
    QStringList names;
    for (const PhotoPtr &p : Library::defaultLibrary()->photos())
        names << (p->type() == u"locally" ? p->filename() : p->id());
    return names;
}

bool isInLibrary(const QString &fileName)
{
    return libraryNames().contains(fileName);
}

QString thumbnailOf(EngineScope &scope, const QString &fileName)
{
    return QDir(scope.prefs().desktopImageThumbDirectory()).filePath(UID::md5Hex(fileName) + u".heic");
}

// Imports what the folder holds now and waits for every thumbnail.
void importAll(EngineScope &scope, qsizetype expectedPhotos)
{
    scope.engine->importDesktopImageDirectory();
    ASSERT_TRUE(waitUntil([&] {
        Dispatch::waitForWorkers();
        return Library::defaultLibrary()->photos().size() == expectedPhotos;
    }));
    drain();
}

} // namespace

// Each change is followed by the removal of "marker.jpg": once that has left the library, every
// batch before it has been handled. Only pictures directly in the folder count; a same-named file
// removed in a subfolder must not cost the user the picture.
TEST(PictureFolderImport, TheWatchKeepsLibraryAndFolderInStep)
{
    const struct
    {
        const char *label;
        bool importing;
        std::function<void(EngineScope &)> act;
        QStringList library; // besides the marker, after the change
    } cases[] = {
        {"dropped picture", true, [](EngineScope &s) { dropIntoFolder(s, QStringLiteral("Dropped.jpg")); }, {QStringLiteral("Lake.jpg"), QStringLiteral("Dropped.jpg")}},
        {"dropped picture, import off", false, [](EngineScope &s) { dropIntoFolder(s, QStringLiteral("Dropped.jpg")); }, {QStringLiteral("Lake.jpg")}},
        {"import turned off while watching", true,
         [](EngineScope &s) {
             s.prefs().setIsImportImageFromDesktopImageDirectory(false); // counts from the next start
             dropIntoFolder(s, QStringLiteral("Dropped.jpg"));
         },
         {QStringLiteral("Lake.jpg"), QStringLiteral("Dropped.jpg")}},
        {"upper-case extension and a text file", true,
         [](EngineScope &s) {
             dropIntoFolder(s, QStringLiteral("Beach.JPG"));
             writeText(s.inFolder(QStringLiteral("notes.txt")));
         },
         {QStringLiteral("Lake.jpg"), QStringLiteral("Beach.JPG")}},
        {"picture removed", true, [](EngineScope &s) { QFile::remove(s.inFolder(QStringLiteral("Lake.jpg"))); }, {}},
        {"picture removed, import off", false, [](EngineScope &s) { QFile::remove(s.inFolder(QStringLiteral("Lake.jpg"))); }, {}},
        {"same name removed in a subfolder", true, [](EngineScope &s) { QFile::remove(s.inFolder(QStringLiteral("sub/Lake.jpg"))); },
         {QStringLiteral("Lake.jpg")}},
        {"same name removed in .notch", true, [](EngineScope &s) { QFile::remove(s.notch(QStringLiteral("Lake.jpg"))); }, {QStringLiteral("Lake.jpg")}},
        {"picture added in a subfolder", true, [](EngineScope &s) { dropIntoFolder(s, QStringLiteral("sub/Other.jpg")); }, {QStringLiteral("Lake.jpg")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        scope.prefs().setIsImportImageFromDesktopImageDirectory(c.importing);
        for (const char *name : {"Lake.jpg", "marker.jpg", "sub/Lake.jpg", ".notch/Lake.jpg"})
            dropIntoFolder(scope, QString::fromLatin1(name));
        importAll(scope, 2);
        ASSERT_TRUE(QFileInfo::exists(thumbnailOf(scope, QStringLiteral("Lake.jpg"))));
        scope.engine->startWatchingDesktopImageDirectory();

        c.act(scope);
        QFile::remove(scope.inFolder(QStringLiteral("marker.jpg")));
        ASSERT_TRUE(handleFolderEventsUntil(scope, [] { return !isInLibrary(QStringLiteral("marker.jpg")); }));

        QStringList expected = c.library;
        QStringList got = libraryNames();
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected);
        for (const QString &name : c.library) {
            EXPECT_TRUE(QFileInfo::exists(scope.inFolder(name))) << name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(thumbnailOf(scope, name))) << name.toStdString();
            const PhotoPtr photo = scope.realm->object<Photo>(UID::md5Hex(name));
            ASSERT_TRUE(photo) << name.toStdString();
            EXPECT_EQ(photo->type(), QStringLiteral("locally"));
        }
    }
}

// The folder listing, sorted by name, is imported from its end, one picture stored after another
// while the thumbnails are made beside. Names that are no picture are passed by; a picture
// already in the library (our own download, by its base name) is skipped; one narrower than a
// card gets no thumbnail and the import goes on. A small file that declares a huge picture is left
// in the folder, out of the library, without being decoded.
TEST(PictureFolderImport, AFullImportWorksTheSortedListingFromItsEnd)
{
    EngineScope scope;
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(Photo::make({.id = QStringLiteral("r1"), .type = QStringLiteral("photo")})));
    dropIntoFolder(scope, QStringLiteral("a.png"));
    dropIntoFolder(scope, QStringLiteral("b.jpg"));
    writeText(scope.inFolder(QStringLiteral("c.txt")));
    dropIntoFolder(scope, QStringLiteral("narrow.png"), {200, 150});
    dropIntoFolder(scope, QStringLiteral("r1.heic"));
    ASSERT_FALSE(CraftedPictures::write(scope.inFolder(QStringLiteral("huge.heic")), CraftedPictures::Format::Heif, {30000, 30000}).isEmpty());
    ASSERT_FALSE(CraftedPictures::write(scope.inFolder(QStringLiteral("huge-grid.heic")), CraftedPictures::Format::HeifGrid, {32000, 32000}).isEmpty());

    const QDir thumbs(scope.prefs().desktopImageThumbDirectory());
    // The library's size each time it grew: one picture at a time.
    QList<qsizetype> stored{Library::defaultLibrary()->photos().size()};
    QObject::connect(scope.realm.realm(), &RealmManager::changed, [&] {
        const qsizetype photos = Library::defaultLibrary()->photos().size();
        if (stored.last() != photos)
            stored.append(photos);
    });
    importAll(scope, 4);

    EXPECT_EQ(libraryNames(), (QStringList{QStringLiteral("r1"), QStringLiteral("narrow.png"), QStringLiteral("b.jpg"), QStringLiteral("a.png")}));
    EXPECT_EQ(stored, (QList<qsizetype>{1, 2, 3, 4}));
    QStringList thumbnails{UID::md5Hex(QStringLiteral("a.png")) + u".heic", UID::md5Hex(QStringLiteral("b.jpg")) + u".heic"};
    thumbnails.sort();
    EXPECT_EQ(thumbs.entryList(QDir::Files, QDir::Name), thumbnails);
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder(QStringLiteral("huge.heic"))));
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder(QStringLiteral("huge-grid.heic"))));
}

// A HEIF-branded file of 3 GiB (a hole after its first 24 bytes) is refused by its size: the
// import reads none of it, the program's memory stays where it was, and the file stays in the
// folder, out of the library, beside a picture imported as usual.
TEST(PictureFolderImport, AFileOfGigabytesIsRefusedUnread)
{
    EngineScope scope;
    dropIntoFolder(scope, QStringLiteral("Lake.jpg"));
    const QString huge = scope.inFolder(QStringLiteral("Huge.heic"));
    constexpr qint64 threeGiB = 3LL * 1024 * 1024 * 1024;
    ASSERT_TRUE(writeSparseHeif(huge, threeGiB));
    const long residentBefore = peakResidentKiB();
    const qint64 readBefore = bytesReadKiB();

    importAll(scope, 1);
    EXPECT_EQ(libraryNames(), QStringList{QStringLiteral("Lake.jpg")});
    EXPECT_EQ(QFileInfo(huge).size(), threeGiB);
    EXPECT_LT(peakResidentKiB() - residentBefore, 64 * 1024) << "the program grew by that much KiB";
    EXPECT_LT(bytesReadKiB() - readBefore, 64 * 1024) << "the program read that much KiB";
}

// The folder's allocated size in megabytes of 1,000,000 bytes, subfolders included: measured
// when the watch starts and again after each handled batch.
TEST(PictureFolderImport, TheFolderSizeIsMeasured)
{
    EngineScope scope;
    scope.prefs().setIsImportImageFromDesktopImageDirectory(false); // no thumbnail grows the folder later
    const auto allocated = [&] {
        qint64 bytes = 0;
        QDirIterator it(scope.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            struct stat st;
            if (lstat(QFile::encodeName(it.next()).constData(), &st) == 0)
                bytes += qint64(st.st_blocks) * 512;
        }
        return double(bytes) / 1e6;
    };
    const auto writeBytes = [](const QString &path, qsizetype size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray data(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char(i * 7919 % 251);
        file.write(data);
    };
    writeBytes(scope.inFolder(QStringLiteral("a.bin")), 3'000'000);
    writeBytes(scope.inFolder(QStringLiteral(".thumb/b.bin")), 1'000'000);
    EXPECT_EQ(scope.engine->sizeOfImages(), 0.0);

    scope.engine->startWatchingDesktopImageDirectory();
    ASSERT_TRUE(waitUntil([&] { return scope.engine->sizeOfImages() > 0; }));
    EXPECT_DOUBLE_EQ(scope.engine->sizeOfImages(), allocated());
    EXPECT_GE(scope.engine->sizeOfImages(), 4.0);

    const double before = scope.engine->sizeOfImages();
    dropIntoFolder(scope, QStringLiteral("c.jpg"), {2000, 1500});
    ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return scope.engine->sizeOfImages() != before; }));
    EXPECT_DOUBLE_EQ(scope.engine->sizeOfImages(), allocated());
}

// A change of folder stops the watch of the old folder and starts one on the new folder.
TEST(PictureFolderImport, AChangeOfFolderMovesTheWatch)
{
    EngineScope scope;
    scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
    scope.engine->stopWatchingDesktopImageDirectory(); // none running: nothing happens
    scope.engine->startWatchingDesktopImageDirectory();
    const QString old = scope.folder();
    ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(QDir(scope.realm.dir()).filePath(QStringLiteral("Elsewhere/Orvane"))));

    const QString staging = QDir(scope.realm.dir()).filePath(QStringLiteral("staging"));
    QDir().mkpath(staging);
    ASSERT_TRUE(QFile::rename(writeHalves(staging + u"/Old.jpg", {800, 600}), old + u"/Old.jpg"));
    dropIntoFolder(scope, QStringLiteral("New.jpg"));
    ASSERT_TRUE(handleFolderEventsUntil(scope, [] { return isInLibrary(QStringLiteral("New.jpg")); }));
    EXPECT_EQ(libraryNames(), QStringList{QStringLiteral("New.jpg")});
    EXPECT_TRUE(QFileInfo::exists(old + u"/Old.jpg"));
}

namespace {

// Fake time passes a second at a time, `between` runs before each second, until `done` holds.
bool passUntil(EngineScope &scope, const std::function<bool()> &done, const std::function<void()> &between)
{
    const bool reached = waitUntil(
        [&] {
            between();
            scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
            Dispatch::waitForWorkers();
            return done();
        },
        30000);
    drain();
    return reached;
}

QByteArray pictureBytes(EngineScope &scope, QSize size, const QColor &left, const QColor &right)
{
    const QString staging = QDir(scope.realm.dir()).filePath(QStringLiteral("staging"));
    QDir().mkpath(staging);
    QFile made(writeHalves(staging + u"/bytes.jpg", size, left, right));
    EXPECT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray bytes = made.readAll();
    made.remove();
    return bytes;
}

// The colour of the thumbnail near its bottom-right corner (where a picture cut short is grey).
QColor thumbnailCorner(EngineScope &scope, const QString &fileName)
{
    const QImage thumb = ImageFileManager::readImage(thumbnailOf(scope, fileName));
    if (thumb.isNull())
        return {};
    return thumb.pixelColor(thumb.width() - 4, thumb.height() - 4);
}

bool isBlueish(const QColor &c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

void startImportingWatch(EngineScope &scope)
{
    scope.prefs().setIsImportImageFromDesktopImageDirectory(true);
    scope.engine->startWatchingDesktopImageDirectory();
}

} // namespace

// A picture copied in slowly (the copy keeps writing while time passes) is not imported from its
// first bytes: only once the copy closes it, whole, with a whole thumbnail.
TEST(PictureFolderImport, APictureStillBeingCopiedWaitsUntilItIsWhole)
{
    EngineScope scope;
    startImportingWatch(scope);
    const QByteArray bytes = pictureBytes(scope, {1600, 1000}, Qt::red, Qt::blue);
    QFile copy(scope.inFolder(QStringLiteral("Slow.jpg")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    qsizetype written = bytes.size() / 3;
    copy.write(bytes.left(written));
    copy.flush();
    const auto keepCopying = [&] {
        if (written < bytes.size() * 2 / 3) { // the last third comes only at the end
            copy.write(bytes.mid(written, 8));
            copy.flush();
            written += 8;
        }
    };
    // Pictures dropped whole meanwhile: once each is in, every batch before it has been handled.
    for (int i = 0; i < 4; ++i) {
        const QString tick = QStringLiteral("tick%1.jpg").arg(i);
        dropIntoFolder(scope, tick, {400, 300});
        ASSERT_TRUE(passUntil(scope, [&] { return isInLibrary(tick); }, keepCopying));
        ASSERT_FALSE(isInLibrary(QStringLiteral("Slow.jpg"))) << "imported while " << written << " of " << bytes.size() << " bytes were there";
    }

    copy.write(bytes.mid(written));
    copy.close();
    ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return isInLibrary(QStringLiteral("Slow.jpg")) && QFileInfo::exists(thumbnailOf(scope, QStringLiteral("Slow.jpg"))); }));
    const PhotoPtr photo = scope.realm->object<Photo>(UID::md5Hex(QStringLiteral("Slow.jpg")));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 1600);
    EXPECT_EQ(photo->height(), 1000);
    EXPECT_TRUE(isBlueish(thumbnailCorner(scope, QStringLiteral("Slow.jpg")))) << thumbnailCorner(scope, QStringLiteral("Slow.jpg")).name().toStdString();
}

// A file that is never closed after writing (a hard link, a writer that keeps it open) counts as
// whole once its size stayed the same for a while.
TEST(PictureFolderImport, AFileLeftAsItIsCountsAsWholeAfterAWhile)
{
    const struct
    {
        const char *label;
        std::function<void(EngineScope &, const QByteArray &, QFile &)> put;
    } cases[] = {
        {"hard link",
         [](EngineScope &s, const QByteArray &bytes, QFile &) {
             const QString elsewhere = QDir(s.realm.dir()).filePath(QStringLiteral("linked.jpg"));
             QFile f(elsewhere);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(bytes);
             f.close();
             ASSERT_TRUE(::link(QFile::encodeName(elsewhere).constData(),
                                QFile::encodeName(s.inFolder(QStringLiteral("Kept.jpg"))).constData()) == 0);
         }},
        {"written in full, left open",
         [](EngineScope &s, const QByteArray &bytes, QFile &open) {
             open.setFileName(s.inFolder(QStringLiteral("Kept.jpg")));
             ASSERT_TRUE(open.open(QIODevice::WriteOnly));
             open.write(bytes);
             open.flush();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        startImportingWatch(scope);
        QFile open;
        c.put(scope, pictureBytes(scope, {1600, 1000}, Qt::red, Qt::blue), open);
        // One batch is handled a second after it came; the size is then watched for settleMs.
        ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return isInLibrary(QStringLiteral("Kept.jpg")); }));
        EXPECT_TRUE(QFileInfo::exists(thumbnailOf(scope, QStringLiteral("Kept.jpg"))));
    }
}

// A picture of the library whose file is written again in place or replaced by a rename keeps its
// place in the library with the new picture's size and a new thumbnail; a replacement that does
// not decode, or declares more pixels than any picture decoded here, leaves the record and
// thumbnail as they were.
TEST(PictureFolderImport, APictureReplacedIsMadeAnew)
{
    const struct
    {
        const char *label;
        bool viaRename;
        bool decodes;
        bool huge = false;
    } cases[] = {
        {"written again in place", false, true},
        {"replaced by a rename", true, true},
        {"replaced by a file that does not decode", true, false},
        {"replaced by a picture declaring too many pixels", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        dropIntoFolder(scope, QStringLiteral("Lake.jpg"));
        importAll(scope, 1);
        startImportingWatch(scope);
        ASSERT_TRUE(isBlueish(thumbnailCorner(scope, QStringLiteral("Lake.jpg"))));

        const QByteArray bytes = c.decodes ? pictureBytes(scope, {900, 1200}, Qt::yellow, Qt::green)
            : c.huge                       ? CraftedPictures::bytes(CraftedPictures::Format::Jpeg, {30000, 30000})
                                           : QByteArray("no picture at all");
        const QString target = scope.inFolder(QStringLiteral("Lake.jpg"));
        QFile out(c.viaRename ? QDir(scope.realm.dir()).filePath(QStringLiteral("new.jpg")) : target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        if (c.viaRename) {
            ASSERT_EQ(::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()), 0);
        }
        dropIntoFolder(scope, QStringLiteral("marker.jpg"), {400, 300});
        ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return isInLibrary(QStringLiteral("marker.jpg")); }));

        EXPECT_EQ(libraryNames(), (QStringList{QStringLiteral("Lake.jpg"), QStringLiteral("marker.jpg")}));
        const PhotoPtr photo = scope.realm->object<Photo>(UID::md5Hex(QStringLiteral("Lake.jpg")));
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->width(), c.decodes ? 900 : 1600);
        EXPECT_EQ(photo->height(), c.decodes ? 1200 : 1000);
        const QColor corner = thumbnailCorner(scope, QStringLiteral("Lake.jpg"));
        if (c.decodes) {
            EXPECT_TRUE(corner.green() > 200 && corner.red() < 60) << corner.name().toStdString();
        } else {
            EXPECT_TRUE(isBlueish(corner)) << corner.name().toStdString();
        }
    }
}

// More events than the kernel queue holds arrive while the GUI thread is busy: the queue
// overflows and the events of a picture removed and one dropped in are lost. The folder is then
// looked at again in full, so the library ends as the folder is.
TEST(PictureFolderImport, LostEventsLeadToAFreshLookAtTheFolder)
{
    EngineScope scope;
    dropIntoFolder(scope, QStringLiteral("Stays.jpg"));
    dropIntoFolder(scope, QStringLiteral("Goes.jpg"));
    importAll(scope, 2);
    startImportingWatch(scope);

    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    ASSERT_GT(limit, 0);
    // Each junk file is three events (made, closed after writing, removed); no event is read
    // until the loop below runs.
    const QString junk = scope.inFolder(QStringLiteral("junk.txt"));
    for (int i = 0; i < limit / 3 + 64; ++i) {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.remove());
    }
    ASSERT_TRUE(QFile::remove(scope.inFolder(QStringLiteral("Goes.jpg"))));
    dropIntoFolder(scope, QStringLiteral("Comes.jpg"));

    ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return isInLibrary(QStringLiteral("Comes.jpg")) && !isInLibrary(QStringLiteral("Goes.jpg")); }));
    QStringList names = libraryNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Comes.jpg"), QStringLiteral("Stays.jpg")}));
    EXPECT_TRUE(QFileInfo::exists(thumbnailOf(scope, QStringLiteral("Comes.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(thumbnailOf(scope, QStringLiteral("Goes.jpg"))));
}

// The picture folder deleted or moved off and made again is watched again: the library follows
// the new folder (what it holds is imported, what it lacks leaves), and pictures dropped later
// are imported too. While the folder is missing, nothing leaves the library on that account.
TEST(PictureFolderImport, AFolderMadeAgainIsWatchedAgain)
{
    const struct
    {
        const char *label;
        std::function<void(const QString &folder)> remove;
    } cases[] = {
        {"deleted", [](const QString &folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); }},
        {"moved off", [](const QString &folder) { ASSERT_TRUE(QDir().rename(folder, folder + u".moved")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        dropIntoFolder(scope, QStringLiteral("Old.jpg"));
        importAll(scope, 1);
        startImportingWatch(scope);
        const QString folder = scope.folder();

        c.remove(folder);
        // A second and more: the folder's going has been handled.
        for (int i = 0; i < 4; ++i)
            scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
        drain();
        if (QFileInfo::exists(folder + u".moved")) {
            EXPECT_EQ(libraryNames(), QStringList{QStringLiteral("Old.jpg")}) << "the folder is away, not emptied";
        }

        const QString staging = QDir(scope.realm.dir()).filePath(QStringLiteral("staging-folder"));
        QDir().mkpath(staging);
        writeHalves(staging + u"/Inside.jpg", {1600, 1000});
        ASSERT_TRUE(QDir().rename(staging, folder));
        ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return isInLibrary(QStringLiteral("Inside.jpg")) && !isInLibrary(QStringLiteral("Old.jpg")); }));
        dropIntoFolder(scope, QStringLiteral("Later.jpg"));
        ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return isInLibrary(QStringLiteral("Later.jpg")); }));
        QStringList names = libraryNames();
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Inside.jpg"), QStringLiteral("Later.jpg")}));
    }
}

// The picture folder deleted and made again, empty, while the program runs gets its ".thumb" and
// ".notch" folders as soon as the watch sees it back, before any batch is handled; a picture
// dropped then has its thumbnail. With import off as well: the subfolders are not the import's.
TEST(PictureFolderImport, AFolderMadeAgainGetsItsSubfoldersAtOnce)
{
    for (const bool importing : {true, false}) {
        SCOPED_TRACE(importing ? "importing" : "import off");
        EngineScope scope;
        scope.prefs().setIsImportImageFromDesktopImageDirectory(importing);
        scope.engine->startWatchingDesktopImageDirectory();
        const QString folder = scope.folder();
        const QString thumb = scope.prefs().desktopImageThumbDirectory();
        const QString notch = scope.prefs().desktopImageNotchDirectory();
        ASSERT_TRUE(QFileInfo(thumb).isDir());

        ASSERT_TRUE(QDir(folder).removeRecursively());
        for (int i = 0; i < 4; ++i)
            scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
        drain();
        EXPECT_FALSE(QFileInfo::exists(folder)) << "a deleted folder is not made again";

        ASSERT_TRUE(QDir().mkdir(folder));
        // Real events only: no fake time passes, so no batch is handled meanwhile.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(thumb).isDir() && QFileInfo(notch).isDir(); }));
        if (!importing)
            continue;
        dropIntoFolder(scope, QStringLiteral("After.jpg"));
        ASSERT_TRUE(handleFolderEventsUntil(scope, [&] { return isInLibrary(QStringLiteral("After.jpg")); }));
        EXPECT_TRUE(waitUntil([&] {
            Dispatch::waitForWorkers();
            return QFileInfo::exists(thumbnailOf(scope, QStringLiteral("After.jpg")));
        }));
    }
}

namespace {

// The import's read of a picture file, held until the test lets it go (as a slow disk or a file
// that is slow to check holds it), one picture at a time; it reads the file as usual after.
class HeldPictureCheck final : public PictureFileCheck
{
public:
    HeldPictureCheck() { Shared<PictureFileCheck>::replace(this); }
    ~HeldPictureCheck() override { Shared<PictureFileCheck>::reset(); }

    Result<QSize> check(const QString &path) const override
    {
        const QString name = QFileInfo(path).fileName();
        const std::shared_ptr<QSemaphore> gate = gateOf(name);
        {
            QMutexLocker lock(&m_mutex);
            m_held << name;
            m_onGuiThread = m_onGuiThread || Dispatch::isMainThread();
        }
        if (!Dispatch::isMainThread()) // holding the GUI thread would hold this test too
            gate->acquire();
        const Result<QSize> size = PictureFileCheck::check(path);
        QMutexLocker lock(&m_mutex);
        m_held.removeOne(name);
        m_answered << name;
        return size;
    }
    void release(const QString &name) { gateOf(name)->release(); }
    void releaseAll()
    {
        QMutexLocker lock(&m_mutex);
        m_releaseAll = true;
        for (const auto &gate : std::as_const(m_gates))
            gate->release(1000);
    }
    QStringList held() const
    {
        QMutexLocker lock(&m_mutex);
        return m_held;
    }
    QStringList answered() const
    {
        QMutexLocker lock(&m_mutex);
        return m_answered;
    }
    bool readOnGuiThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_onGuiThread;
    }

private:
    std::shared_ptr<QSemaphore> gateOf(const QString &name) const
    {
        QMutexLocker lock(&m_mutex);
        std::shared_ptr<QSemaphore> &gate = m_gates[name];
        if (!gate)
            gate = std::make_shared<QSemaphore>(m_releaseAll ? 1000 : 0);
        return gate;
    }

    mutable QMutex m_mutex;
    mutable QHash<QString, std::shared_ptr<QSemaphore>> m_gates;
    mutable QStringList m_held;
    mutable QStringList m_answered;
    mutable bool m_onGuiThread = false;
    bool m_releaseAll = false;
};

// Lets every held read go at the end of a scope (a failed assertion included), before the engine
// waits for its workers.
struct ReadsReleasedAtEnd
{
    HeldPictureCheck &check;
    ~ReadsReleasedAtEnd() { check.releaseAll(); }
};

// Runs what the GUI thread has queued, without waiting for workers (some are held).
void processGuiEvents()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// A full import reads its pictures side by side; the reads may end in any order, but the library
// gets the pictures in the order one import after another gives: the sorted listing from its end.
TEST(PictureFolderImport, AFullImportStoresInListOrderHoweverItsReadsEnd)
{
    HeldPictureCheck check;
    EngineScope scope;
    ReadsReleasedAtEnd release{check};
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        dropIntoFolder(scope, QString::fromLatin1(name));
    scope.engine->importDesktopImageDirectory();
    // The first two taken (more where there are more cores) are read side by side.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList held = check.held();
        return held.contains(QStringLiteral("c.jpg")) && held.contains(QStringLiteral("b.jpg"));
    })) << check.held().join(u' ').toStdString();

    // The later pictures' reads end first.
    QStringList later = check.held();
    later.removeOne(QStringLiteral("c.jpg"));
    for (const QString &name : later)
        check.release(name);
    ASSERT_TRUE(waitUntil([&] { return check.answered().size() == later.size(); }));
    processGuiEvents();
    EXPECT_EQ(libraryNames(), QStringList()) << "they wait for c.jpg";

    check.releaseAll();
    ASSERT_TRUE(waitUntil([&] {
        Dispatch::waitForWorkers();
        return Library::defaultLibrary()->photos().size() == 3;
    }));
    drain();
    EXPECT_EQ(libraryNames(), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("b.jpg"), QStringLiteral("a.jpg")}));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        EXPECT_TRUE(QFileInfo::exists(thumbnailOf(scope, QString::fromLatin1(name)))) << name;
    EXPECT_FALSE(check.readOnGuiThread());
}

// Reading a picture's header may take long (a slow disk, a file made to be slow to check): the
// import reads it once, on a worker, and the GUI thread goes on meanwhile, for the full import
// and for a picture the watch reports alike.
TEST(PictureFolderImport, ASlowReadOfAPictureDoesNotHoldTheGuiThread)
{
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "reported by the watch" : "full import");
        HeldPictureCheck check;
        EngineScope scope;
        ReadsReleasedAtEnd release{check};
        if (watched)
            startImportingWatch(scope);
        dropIntoFolder(scope, QStringLiteral("Slow.jpg"));
        if (!watched)
            scope.engine->importDesktopImageDirectory();
        ASSERT_TRUE(waitUntil([&] {
            scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
            return check.held() == QStringList{QStringLiteral("Slow.jpg")};
        }));
        bool ran = false;
        Dispatch::main([&] { ran = true; });
        processGuiEvents();
        EXPECT_TRUE(ran) << "the GUI thread went on while the read was held";
        EXPECT_FALSE(isInLibrary(QStringLiteral("Slow.jpg")));

        check.release(QStringLiteral("Slow.jpg"));
        ASSERT_TRUE(waitUntil([&] {
            Dispatch::waitForWorkers();
            return isInLibrary(QStringLiteral("Slow.jpg"));
        }));
        drain();
        EXPECT_EQ(check.answered(), QStringList{QStringLiteral("Slow.jpg")}) << "read once";
        EXPECT_FALSE(check.readOnGuiThread());
        const PhotoPtr photo = scope.realm->object<Photo>(UID::md5Hex(QStringLiteral("Slow.jpg")));
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->width(), 1600);
        EXPECT_EQ(photo->height(), 1000);
        EXPECT_TRUE(QFileInfo::exists(thumbnailOf(scope, QStringLiteral("Slow.jpg"))));
    }
}

namespace {

// Makes a change to the folder and handles the watch's batch of it: waits (real inotify events)
// until the batch is scheduled, then lets its delay pass. Waits for no worker: some are held.
void changeAndHandleBatch(EngineScope &scope, const std::function<void()> &change)
{
    FakeScheduler &scheduler = scope.time.scheduler();
    const auto batches = [&] { return scheduler.scheduledDelays().count(PictureFolderImport::batchDelayMs); };
    const qsizetype before = batches();
    change();
    ASSERT_TRUE(waitUntil([&] { return batches() > before; }));
    scheduler.advance(PictureFolderImport::batchDelayMs);
    processGuiEvents();
}

// The pixel size the library records for an imported picture; none without a record.
QSize recordedSize(EngineScope &scope, const QString &fileName)
{
    const PhotoPtr photo = scope.realm->object<Photo>(UID::md5Hex(fileName));
    return photo ? QSize(int(photo->width().value_or(0)), int(photo->height().value_or(0))) : QSize();
}

QStringList sortedLibraryNames()
{
    QStringList names = libraryNames();
    names.sort();
    return names;
}

} // namespace

// A read that has ended may wait behind a slower one before its picture is stored, and the file
// may change meanwhile. c.jpg's read is held while b.jpg's has ended; then b.jpg is deleted, or
// replaced by another picture, or the picture folder changes to one with a b.jpg of its own. A
// picture gone is not stored; one replaced is stored as it is now, with the importing watch
// (however its read of the new file ends) and without; the old folder's pictures stay out of the
// library, which gets the new folder's own. Nothing a watch or a later look would have to mend is
// left behind.
TEST(PictureFolderImport, AReadThatWaitedIsLookedAtAgainBeforeItIsStored)
{
    const QString a = QStringLiteral("a.jpg");
    const QString b = QStringLiteral("b.jpg");
    const QString c = QStringLiteral("c.jpg");
    const struct
    {
        const char *label;
        bool watching;
        std::function<void(EngineScope &, HeldPictureCheck &)> meanwhile;
        QStringList library; // sorted
    } cases[] = {
        {"b.jpg deleted", true,
         [&](EngineScope &s, HeldPictureCheck &) {
             changeAndHandleBatch(s, [&] { ASSERT_TRUE(QFile::remove(s.inFolder(b))); });
         },
         {a, c}},
        {"b.jpg replaced", true,
         [&](EngineScope &s, HeldPictureCheck &check) {
             changeAndHandleBatch(s, [&] { dropIntoFolder(s, b, {400, 300}, Qt::yellow, Qt::green); });
             // The watch reads the new file: not in the library yet, so it is imported.
             ASSERT_TRUE(waitUntil([&] { return check.held().contains(b); }));
         },
         {a, b, c}},
        {"b.jpg replaced, nothing watching", false,
         [&](EngineScope &s, HeldPictureCheck &) { dropIntoFolder(s, b, {400, 300}, Qt::yellow, Qt::green); },
         {a, b, c}},
        {"the picture folder changed", true,
         [&](EngineScope &s, HeldPictureCheck &) {
             const QString other = QDir(s.realm.dir()).filePath(QStringLiteral("Other/Orvane"));
             ASSERT_TRUE(QDir().mkpath(other));
             writeHalves(other + u'/' + b, {400, 300}, Qt::yellow, Qt::green);
             ASSERT_TRUE(s.prefs().setDesktopImageDirectory(other));
             s.engine->importDesktopImageDirectory();
         },
         {b}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        HeldPictureCheck check;
        EngineScope scope;
        ReadsReleasedAtEnd release{check};
        for (const QString &name : {a, b, c})
            dropIntoFolder(scope, name);
        if (k.watching)
            startImportingWatch(scope);
        scope.engine->importDesktopImageDirectory();
        ASSERT_TRUE(waitUntil([&] {
            const QStringList held = check.held();
            return held.contains(c) && held.contains(b);
        })) << check.held().join(u' ').toStdString();
        // Every read but c.jpg's ends (more are side by side where there are more cores).
        QStringList ended = check.held();
        ended.removeOne(c);
        for (const QString &name : ended)
            check.release(name);
        ASSERT_TRUE(waitUntil([&] { return check.answered().size() == ended.size(); }));
        processGuiEvents();
        ASSERT_EQ(libraryNames(), QStringList()) << "b.jpg waits for c.jpg";

        ASSERT_NO_FATAL_FAILURE(k.meanwhile(scope, check));
        check.release(c);
        if (k.library.contains(c)) { // stored before any read the change started ends
            ASSERT_TRUE(waitUntil([&] { return isInLibrary(c); }));
        }
        check.releaseAll();
        EXPECT_TRUE(waitUntil([&] {
            Dispatch::waitForWorkers();
            return sortedLibraryNames() == k.library;
        })) << sortedLibraryNames().join(u' ').toStdString();
        drain();

        EXPECT_EQ(sortedLibraryNames(), k.library);
        for (const QString &name : k.library) {
            EXPECT_TRUE(QFileInfo::exists(scope.inFolder(name))) << name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(thumbnailOf(scope, name))) << name.toStdString();
        }
        if (k.library.contains(b)) {
            EXPECT_EQ(recordedSize(scope, b), QSize(400, 300));
            const QColor corner = thumbnailCorner(scope, b);
            EXPECT_TRUE(corner.green() > 200 && corner.red() < 60) << corner.name().toStdString();
        }
    }
}

// One picture imported on its own, as the watch imports it, is stored once its read has come back
// to the GUI thread: a file deleted after the read is not stored, one replaced is read again and
// stored as it is now. The completion is called once either way.
TEST(PictureFolderImport, APictureImportedAloneIsLookedAtAgainBeforeItIsStored)
{
    const QString name = QStringLiteral("Alone.jpg");
    const struct
    {
        const char *label;
        std::function<void(EngineScope &)> meanwhile;
        QSize recorded; // none: not in the library
    } cases[] = {
        {"deleted", [&](EngineScope &s) { ASSERT_TRUE(QFile::remove(s.inFolder(name))); }, {}},
        {"replaced", [&](EngineScope &s) { dropIntoFolder(s, name, {400, 300}); }, {400, 300}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        EngineScope scope;
        int completions = 0;
        PictureFolderImport import(scope.engine.get());
        const QString path = dropIntoFolder(scope, name);
        import.importDesktopImage(QStringLiteral("Alone"), name, QUrl::fromLocalFile(path),
                                  [&](const Result<void> &) { ++completions; });
        // The read has ended; what it found waits for the GUI thread, which handles no event meanwhile.
        Dispatch::waitForWorkers();
        ASSERT_NO_FATAL_FAILURE(k.meanwhile(scope));

        EXPECT_TRUE(waitUntil([&] {
            Dispatch::waitForWorkers();
            return completions > 0;
        }));
        drain();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(recordedSize(scope, name), k.recorded);
        EXPECT_EQ(QFileInfo::exists(thumbnailOf(scope, name)), k.recorded.isValid());
    }
}

// A picture written again while it is read is read again; one written again during that read too
// is still being written: it is not read over and over while that lasts, but imported once it has
// stayed the same for a while, as it is then. Both roads, the full import's and one picture's.
TEST(PictureFolderImport, APictureWrittenWhileItIsReadIsLeftToSettle)
{
    const QString name = QStringLiteral("Growing.jpg");
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "imported alone" : "full import");
        HeldPictureCheck check;
        EngineScope scope;
        ReadsReleasedAtEnd release{check};
        FakeScheduler &scheduler = scope.time.scheduler();
        const QString path = dropIntoFolder(scope, name);
        int completions = 0;
        std::optional<PictureFolderImport> import;
        if (alone) {
            import.emplace(scope.engine.get());
            import->importDesktopImage(QStringLiteral("Growing"), name, QUrl::fromLocalFile(path),
                                       [&](const Result<void> &) { ++completions; });
        } else {
            scope.engine->importDesktopImageDirectory();
        }
        const QSize sizes[] = {{900, 1200}, {400, 300}};
        for (qsizetype i = 0; i < 2; ++i) {
            ASSERT_TRUE(waitUntil([&] { return check.held().contains(name); })) << "read " << i + 1;
            dropIntoFolder(scope, name, sizes[i]); // written again while it is read
            check.release(name);
            ASSERT_TRUE(waitUntil([&] { return check.answered().count(name) == i + 1; }));
        }
        const auto settling = [&] { return scheduler.scheduledDelays().count(PictureFolderImport::settleMs); };
        ASSERT_TRUE(waitUntil([&] { return settling() == 1; }));
        processGuiEvents();
        EXPECT_TRUE(check.held().isEmpty()) << "not read a third time while it changes";
        EXPECT_FALSE(isInLibrary(name));
        if (alone) {
            EXPECT_EQ(completions, 1);
        }

        scheduler.advance(PictureFolderImport::settleMs); // the same size and time all along
        ASSERT_TRUE(waitUntil([&] { return check.held().contains(name); }));
        check.releaseAll();
        ASSERT_TRUE(waitUntil([&] {
            Dispatch::waitForWorkers();
            return isInLibrary(name);
        }));
        drain();
        EXPECT_EQ(check.answered().count(name), 3);
        EXPECT_EQ(recordedSize(scope, name), QSize(400, 300));
        EXPECT_EQ(completions, alone ? 1 : 0);
    }
}

// A picture linked into the folder (a symbolic link to a picture elsewhere) is imported as the
// picture it names: what tells whether the picture changed while it was read is that picture.
TEST(PictureFolderImport, APictureLinkedIntoTheFolderIsImported)
{
    EngineScope scope;
    const QString elsewhere = writeHalves(QDir(scope.realm.dir()).filePath(QStringLiteral("elsewhere.jpg")), {1600, 1000});
    ASSERT_TRUE(QFile::link(elsewhere, scope.inFolder(QStringLiteral("Linked.jpg"))));
    importAll(scope, 1);
    EXPECT_EQ(libraryNames(), QStringList{QStringLiteral("Linked.jpg")});
    EXPECT_EQ(recordedSize(scope, QStringLiteral("Linked.jpg")), QSize(1600, 1000));
}

namespace {

// A refresh's read of a picture's size whose answer comes late: the first read reads the file at
// once, and its answer is held until released; later reads answer at once.
class LateFirstSizeRead final : public PictureFileCheck
{
public:
    LateFirstSizeRead() { Shared<PictureFileCheck>::replace(this); }
    ~LateFirstSizeRead() override { Shared<PictureFileCheck>::reset(); }

    std::optional<QSizeF> pixelSize(const QString &path) const override
    {
        const std::optional<QSizeF> size = PictureFileCheck::pixelSize(path);
        if (m_reads.fetch_add(1) == 0)
            m_gate.acquire();
        return size;
    }
    int reads() const { return m_reads; }
    void release() { m_gate.release(1000); }

private:
    mutable QSemaphore m_gate;
    mutable std::atomic_int m_reads = 0;
};

} // namespace

// Each complete event of a picture of the library starts a read of its size, and the reads may
// end in any order: only the newest read of a picture lands. Lake.jpg is replaced twice; the
// first replacement's read ends last.
TEST(PictureFolderImport, OnlyTheNewestSizeReadOfAPictureLands)
{
    LateFirstSizeRead late;
    EngineScope scope;
    const auto released = qScopeGuard([&] { late.release(); });
    const QString lake = QStringLiteral("Lake.jpg");
    dropIntoFolder(scope, lake);
    importAll(scope, 1);
    startImportingWatch(scope);
    const auto size = [&] { return recordedSize(scope, lake); };

    changeAndHandleBatch(scope, [&] { dropIntoFolder(scope, lake, {900, 1200}); });
    ASSERT_TRUE(waitUntil([&] { return late.reads() == 1; }));
    changeAndHandleBatch(scope, [&] { dropIntoFolder(scope, lake, {400, 300}); });
    ASSERT_TRUE(waitUntil([&] { return size() == QSize(400, 300); })) << size().width();

    late.release();
    drain();
    EXPECT_EQ(late.reads(), 2);
    EXPECT_EQ(size(), QSize(400, 300));
}
