/*
 * Tests for removing photos with their files, removing by ids, refusing paths outside the picture
 * folder, and making thumbnails. Each case builds its own EngineScope, which supplies the engine,
 * picture folder and realm, so files, records and library counts never carry over between cases.
 * The tests add photos to the default library, create files with `touch`, call the engine's
 * `deletePhotoFiles`, `deletePhotos` or `makeThumbnail`, then check which files remain, which
 * reached the Trash, and what the library still holds. The path test calls
 * `LibraryPictureFiles::dispose` directly on a folder in a temporary directory, with no engine.
 */
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "ImageFileManager.h"
#include "Library.h"
#include "LibraryPictureFiles.h"
#include "OwnDownloads.h"
#include "UID.h"

#include <QStandardPaths>

namespace {
// Makes the parent folders, then writes one byte so the file is not empty. It returns the path so
// it can be used inside initializer lists. A failed open is only a non-fatal expectation, and the
// path is returned either way.
QString touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    return path;
}

// Where the Trash is expected to hold a file of this name. Only the name is used, so the check
// cannot tell which folder the file came from.
QString trashed(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/")
        + name;
}
} // namespace

// A photo leaves the library with its files: an imported picture (the user's own file) goes to
// the Trash, a downloaded one is deleted, and one downloaded before downloads were recorded
// (nothing proves it ours) goes to the Trash; the thumbnail and every variant of its name go too.
TEST(LibraryPictureFiles, DeletingAPhotoRemovesItsFiles)
{
    // The imported case uses the MD5 hex of its file name as the id, and that id also names its
    // thumbnail under `.thumb`.
    const struct
    {
        const char *label;
        QString id, type, filename, picture; // picture: its file name in the folder
        bool recorded; // the picture is recorded as the photo's download
        // Whether the picture is expected in the Trash afterwards. The other three files must be
        // gone in every case.
        bool toTrash;
    } cases[] = {
        {"imported picture", UID::md5Hex(QStringLiteral("Beach.jpg")), QStringLiteral("locally"), QStringLiteral("Beach.jpg"), QStringLiteral("Beach.jpg"), false, true},
        {"downloaded photo", QStringLiteral("abc"), QStringLiteral("photo"), {}, QStringLiteral("abc.heic"), true, false},
        {"photo without a type", QStringLiteral("def"), {}, {}, QStringLiteral("def.heic"), true, false},
        {"photo downloaded before records were kept", QStringLiteral("ghi"), QStringLiteral("photo"), {}, QStringLiteral("ghi.heic"), false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        const PhotoPtr photo =
            Photo::make({.id = c.id, .type = c.type, .filename = c.filename, .width = 1600, .height = 1000});
        ASSERT_TRUE(Library::defaultLibrary()->addPhoto(photo));
        // The picture, its thumbnail, and two notch variants under the picture's name: one beside
        // the notch root and one in a resolution subfolder.
        const QStringList files{
            touch(scope.inFolder(c.picture)),
            touch(scope.inFolder(u".thumb/" + c.id + u".heic")),
            touch(scope.notch(c.picture)),
            touch(scope.notch(u"3840x2160/" + c.picture)),
        };
        // A variant of another name in the same subfolder must survive, so removal goes by the
        // photo's names rather than by emptying folders.
        const QString bystander = touch(scope.notch(QStringLiteral("3840x2160/other.heic")));
        // The record is made from the picture's identity as it is now, so the download counts as
        // the photo's. `files.first()` is the picture.
        if (c.recorded)
            OwnDownloads::stored(c.id, files.first(), *FileIdentity::of(files.first()));

        scope.engine->deletePhotoFiles(photo);
        for (const QString &f : files)
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        // Only the picture is checked in the Trash; the thumbnail and variants are only checked to
        // be gone.
        EXPECT_EQ(QFileInfo::exists(trashed(c.picture)), c.toTrash);
        EXPECT_TRUE(QFileInfo::exists(bystander));
        EXPECT_FALSE(scope.realm->object<Photo>(c.id));
        EXPECT_EQ(Library::defaultLibrary()->photosCount(), 0);
    }
}

// Files that are already gone stop nothing: the record still leaves the library.
TEST(LibraryPictureFiles, MissingFilesAreNoObstacle)
{
    EngineScope scope;
    const PhotoPtr photo = Photo::make({.id = QStringLiteral("gone"), .type = QStringLiteral("locally"), .filename = QStringLiteral("gone.jpg")});
    ASSERT_TRUE(Library::defaultLibrary()->addPhoto(photo));
    scope.engine->deletePhotoFiles(photo);
    EXPECT_FALSE(scope.realm->object<Photo>(QStringLiteral("gone")));
}

// Ids are matched against the library: an empty list or an unknown id removes nothing, a repeated
// id removes its photo once, and unknown ids mixed with known ones do not stop the rest.
TEST(LibraryPictureFiles, DeletingByIds)
{
    const struct
    {
        QStringList ids;
        QStringList remaining; // files left of a.heic and b.heic
    } cases[] = {
        {{}, {QStringLiteral("a.heic"), QStringLiteral("b.heic")}},
        {{QStringLiteral("nobody")}, {QStringLiteral("a.heic"), QStringLiteral("b.heic")}},
        {{QStringLiteral("a"), QStringLiteral("a")}, {QStringLiteral("b.heic")}},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("nobody")}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids.join(u',').toStdString());
        EngineScope scope;
        for (const char *id : {"a", "b"}) {
            ASSERT_TRUE(Library::defaultLibrary()->addPhoto(Photo::make({.id = QString::fromLatin1(id), .type = QStringLiteral("photo")})));
            touch(scope.inFolder(QString::fromLatin1(id) + u".heic"));
        }
        scope.engine->deletePhotos(c.ids);
        // `QDir::Files` lists only plain files at the folder's top level, so subfolders such as
        // `.thumb` do not show up. The listing is sorted by name, matching the order in
        // `remaining`.
        EXPECT_EQ(QDir(scope.folder()).entryList(QDir::Files), c.remaining);
        EXPECT_EQ(Library::defaultLibrary()->photosCount(), c.remaining.size());
    }
}

// Removal refuses every path that is not inside the picture folder, whatever its text.
TEST(LibraryPictureFiles, NothingOutsideThePictureFolderIsRemoved)
{
    // Several refused paths share the folder's text as a prefix: a sibling folder "Orvane Old", a
    // file "Orvane.jpg", and a `..` path that leaves the folder and lands on an existing file. The
    // others are the folder itself with and without a trailing slash, and a relative path. Only
    // `inside` may be removed.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Orvane"));
    const QString inside = touch(folder + u"/a.jpg");
    const struct
    {
        QString path;
        bool removed;
    } cases[] = {
        {touch(dir.filePath(QStringLiteral("Orvane Old/a.jpg"))), false},
        {touch(dir.filePath(QStringLiteral("Orvane.jpg"))), false},
        {folder + u"/../Orvane Old/a.jpg", false},
        {folder, false},
        {folder + u"/", false},
        {QStringLiteral("Orvane/a.jpg"), false},
        {inside, true},
    };
    for (const auto &c : cases) {
        // Taken before the call, because some of these paths do not exist. A refused path must
        // keep whatever existence it had.
        const bool existed = QFileInfo::exists(c.path);
        EXPECT_EQ(LibraryPictureFiles::dispose(folder, c.path, LibraryPictureFiles::Disposal::Delete), c.removed)
            << c.path.toStdString();
        EXPECT_EQ(QFileInfo::exists(c.path), existed && !c.removed) << c.path.toStdString();
    }
}

// The wide photo's picture is written as 1600x1000. The narrow photo's picture is never written.
TEST(LibraryPictureFiles, ThumbnailsAreMadeAgain)
{
    EngineScope scope;
    const PhotoPtr wide = Photo::make({.id = QStringLiteral("w"), .type = QStringLiteral("locally"), .filename = QStringLiteral("w.jpg"), .width = 1600, .height = 1000});
    const PhotoPtr narrow = Photo::make({.id = QStringLiteral("n"), .type = QStringLiteral("locally"), .filename = QStringLiteral("n.jpg"), .width = 200, .height = 100});
    for (const PhotoPtr &p : {wide, narrow})
        ASSERT_TRUE(Library::defaultLibrary()->addPhoto(p));
    writeHalves(scope.inFolder(QStringLiteral("w.jpg")), {1600, 1000});

    QList<std::optional<QString>> wideAnswers, narrowAnswers;
    // Maps a success to nullopt and a failure to its error text, so answer lists can be compared
    // whole.
    const auto errorOf = [](const Result<void> &made) { return made ? std::nullopt : std::optional(made.error()); };
    scope.engine->makeThumbnail(wide, [&](const Result<void> &made) { wideAnswers << errorOf(made); });
    scope.engine->makeThumbnail(narrow, [&](const Result<void> &made) { narrowAnswers << errorOf(made); });
    ASSERT_TRUE(waitUntil([&] { return !wideAnswers.isEmpty() && !narrowAnswers.isEmpty(); }));
    // Lets any further callbacks arrive before the checks, so a second answer to either request
    // would show in the list sizes.
    settleEvents();
    EXPECT_EQ(wideAnswers, QList<std::optional<QString>>{std::nullopt});
    // 1600x1000 scaled to 560 wide gives 560*1000/1600 = 350 high, keeping the picture's 1.6
    // ratio.
    EXPECT_EQ(ImageFileManager::pixelSize(scope.inFolder(QStringLiteral(".thumb/w.heic"))), QSizeF(560, 350));
    ASSERT_EQ(narrowAnswers.size(), 1); // no card size: answered with an error, once
    EXPECT_TRUE(narrowAnswers.first().has_value());
}
