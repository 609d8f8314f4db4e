// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "CraftedPictures.h"
#include "Library.h"
#include "PictureFolderImport.h"
#include "UID.h"

#include <QDirIterator>

#include <sys/stat.h>

namespace {

void drain()
{
    for (int i = 0; i < 4; ++i) {
        Dispatch::waitForWorkers();
        QCoreApplication::processEvents();
    }
}

// Lets fake time pass batch after batch until `done` holds; the folder's events are real.
bool handleUntil(EngineScope &scope, const std::function<bool()> &done)
{
    const bool reached = waitUntil(
        [&] {
            scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
            Dispatch::waitForWorkers();
            return done();
        },
        30000);
    drain();
    return reached;
}

// A picture made elsewhere and moved into place, as a drop does: the watch never sees it half
// written.
QString drop(EngineScope &scope, const QString &relative, QSize size = {1600, 1000})
{
    const QString staging = QDir(scope.realm.dir()).filePath("staging");
    QDir().mkpath(staging);
    const QString made = writeHalves(staging + u'/' + QFileInfo(relative).fileName(), size);
    const QString target = scope.inFolder(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    EXPECT_TRUE(QFile::rename(made, target)) << target.toStdString();
    return target;
}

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
    return QDir(scope.prefs().desktopImageThumbDirectory()).filePath(UID::md5Hex(fileName) + ".heic");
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
        {"dropped picture", true, [](EngineScope &s) { drop(s, "Dropped.jpg"); }, {"Lake.jpg", "Dropped.jpg"}},
        {"dropped picture, import off", false, [](EngineScope &s) { drop(s, "Dropped.jpg"); }, {"Lake.jpg"}},
        {"import turned off while watching", true,
         [](EngineScope &s) {
             s.prefs().setIsImportImageFromDesktopImageDirectory(false); // counts from the next start
             drop(s, "Dropped.jpg");
         },
         {"Lake.jpg", "Dropped.jpg"}},
        {"upper-case extension and a text file", true,
         [](EngineScope &s) {
             drop(s, "Beach.JPG");
             writeText(s.inFolder("notes.txt"));
         },
         {"Lake.jpg", "Beach.JPG"}},
        {"picture removed", true, [](EngineScope &s) { QFile::remove(s.inFolder("Lake.jpg")); }, {}},
        {"picture removed, import off", false, [](EngineScope &s) { QFile::remove(s.inFolder("Lake.jpg")); }, {}},
        {"same name removed in a subfolder", true, [](EngineScope &s) { QFile::remove(s.inFolder("sub/Lake.jpg")); },
         {"Lake.jpg"}},
        {"same name removed in .notch", true, [](EngineScope &s) { QFile::remove(s.notch("Lake.jpg")); }, {"Lake.jpg"}},
        {"picture added in a subfolder", true, [](EngineScope &s) { drop(s, "sub/Other.jpg"); }, {"Lake.jpg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        scope.prefs().setIsImportImageFromDesktopImageDirectory(c.importing);
        for (const char *name : {"Lake.jpg", "marker.jpg", "sub/Lake.jpg", ".notch/Lake.jpg"})
            drop(scope, QString::fromLatin1(name));
        importAll(scope, 2);
        ASSERT_TRUE(QFileInfo::exists(thumbnailOf(scope, "Lake.jpg")));
        scope.engine->startWatchingDesktopImageDirectory();

        c.act(scope);
        QFile::remove(scope.inFolder("marker.jpg"));
        ASSERT_TRUE(handleUntil(scope, [] { return !isInLibrary("marker.jpg"); }));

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

// The folder listing, sorted by name, is imported from its end, one picture after another: the
// next photo is stored only once the thumbnail before it is written. Names that are no picture
// are passed by; a picture already in the library (our own download, by its base name) is
// skipped; one narrower than a card gets no thumbnail and the import goes on. A small file that
// declares a huge picture is left in the folder, out of the library, without being decoded.
TEST(PictureFolderImport, AFullImportWorksTheSortedListingFromItsEnd)
{
    EngineScope scope;
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(Photo::make({.id = "r1", .type = "photo"})));
    drop(scope, "a.png");
    drop(scope, "b.jpg");
    writeText(scope.inFolder("c.txt"));
    drop(scope, "narrow.png", {200, 150});
    drop(scope, "r1.heic");
    ASSERT_FALSE(CraftedPictures::write(scope.inFolder("huge.heic"), CraftedPictures::Format::Heif, {30000, 30000}).isEmpty());

    const QDir thumbs(scope.prefs().desktopImageThumbDirectory());
    // (photos, thumbnails) at the start and each time the library grew
    QList<QPair<qsizetype, qsizetype>> stored{{Library::defaultLibrary()->photos().size(), 0}};
    QObject::connect(scope.realm.realm(), &RealmManager::changed, [&] {
        const qsizetype photos = Library::defaultLibrary()->photos().size();
        if (stored.last().first != photos)
            stored.append({photos, thumbs.entryList(QDir::Files).size()});
    });
    importAll(scope, 4);

    EXPECT_EQ(libraryNames(), (QStringList{"r1", "narrow.png", "b.jpg", "a.png"}));
    EXPECT_EQ(stored, (QList<QPair<qsizetype, qsizetype>>{{1, 0}, {2, 0}, {3, 0}, {4, 1}}));
    QStringList thumbnails{UID::md5Hex("a.png") + ".heic", UID::md5Hex("b.jpg") + ".heic"};
    thumbnails.sort();
    EXPECT_EQ(thumbs.entryList(QDir::Files, QDir::Name), thumbnails);
    EXPECT_TRUE(QFileInfo::exists(scope.inFolder("huge.heic")));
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
    writeBytes(scope.inFolder("a.bin"), 3'000'000);
    writeBytes(scope.inFolder(".thumb/b.bin"), 1'000'000);
    EXPECT_EQ(scope.engine->sizeOfImages(), 0.0);

    scope.engine->startWatchingDesktopImageDirectory();
    ASSERT_TRUE(waitUntil([&] { return scope.engine->sizeOfImages() > 0; }));
    EXPECT_DOUBLE_EQ(scope.engine->sizeOfImages(), allocated());
    EXPECT_GE(scope.engine->sizeOfImages(), 4.0);

    const double before = scope.engine->sizeOfImages();
    drop(scope, "c.jpg", {2000, 1500});
    ASSERT_TRUE(handleUntil(scope, [&] { return scope.engine->sizeOfImages() != before; }));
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
    ASSERT_TRUE(scope.prefs().setDesktopImageDirectory(QDir(scope.realm.dir()).filePath("Elsewhere/Orvane")));

    const QString staging = QDir(scope.realm.dir()).filePath("staging");
    QDir().mkpath(staging);
    ASSERT_TRUE(QFile::rename(writeHalves(staging + "/Old.jpg", {800, 600}), old + "/Old.jpg"));
    drop(scope, "New.jpg");
    ASSERT_TRUE(handleUntil(scope, [] { return isInLibrary("New.jpg"); }));
    EXPECT_EQ(libraryNames(), QStringList{"New.jpg"});
    EXPECT_TRUE(QFileInfo::exists(old + "/Old.jpg"));
}
