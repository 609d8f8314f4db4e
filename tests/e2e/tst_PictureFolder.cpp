// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=240 serial
// Pictures put into the picture folder while the real program runs: a good one joins the library
// with a thumbnail, a damaged one (or one declaring a picture too large to decode, or a small one
// whose real decode takes gigabytes) is passed over and left where it is, and the program stays up
// and small: such a decode stops at its decoder's memory ceiling, apart from the program.
#include "CraftedPictures.h"
#include "FileIdentity.h"
#include "FixturePictures.h"
#include "FixtureService.h"
#include "HostileHeif.h"
#include "Library.h"
#include "OrvaneSession.h"
#include "OwnDownloads.h"
#include "ProfileFiles.h"
#include "Photo.h"
#include "QtPrinters.h"
#include "Shared.h"
#include "UID.h"

#include <QDirIterator>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class PictureFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isValid());
        ASSERT_TRUE(m_service.start());
    }

    XcbConnection m_x;
    FixtureService m_service;
};

} // namespace

TEST_F(PictureFolder, DroppedPicturesJoinTheLibraryAndDamagedOnesAreLeftAlone)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    session.seedImportingFolder();
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();

    const QString folder = session.pictureFolder();
    const QByteArray good = FixturePictures::jpeg(QStringLiteral("dropped"), QSize(1200, 800));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } damaged[] = {
        {"not-a-picture.jpg", QByteArray("<html>this is a web page</html>")},
        {"cut-short.jpg", good.left(100)},
        {"empty.png", QByteArray()},
        {"huge.heic", CraftedPictures::bytes(CraftedPictures::Format::Heif, {30000, 30000})},
        {"huge-grid.heic", CraftedPictures::bytes(CraftedPictures::Format::HeifGrid, {32000, 32000})},
        {"huge-overlay.heic", CraftedPictures::bytes(CraftedPictures::Format::HeifOverlay, {32000, 32000})},
        {"huge.png", CraftedPictures::bytes(CraftedPictures::Format::Png, {30000, 30000})},
        {"huge.jpg", CraftedPictures::bytes(CraftedPictures::Format::Jpeg, {30000, 30000})},
        {"item-entry-v4.heic", HostileHeif::itemEntryVersion4()},
        {"iloc-v1-index.heic", HostileHeif::locationIndexVersion1()},
        {"reference-inside.heic", HostileHeif::referenceInsideAnother()},
        {"tile-alpha.heic", HostileHeif::alphaOfATile()},
    };
    const qint64 peakBefore = session.peakResidentKiB().value_or(0);
    for (const auto &d : damaged)
        writeFile(folder + u'/' + QLatin1String(d.name), d.bytes);
    writeFile(folder + u"/dropped.jpg", good);

    const auto thumbnails = [&] { return QDir(folder + u"/.thumb").entryList(QDir::Files); };
    ASSERT_TRUE(waitUntil([&] { return !thumbnails().isEmpty(); }, 30000))
        << "the good picture gets its thumbnail; " << session.output().toStdString();
    const auto ceilings = [&] { return session.output().count("stopped at its memory ceiling"); };
    EXPECT_TRUE(waitUntil([&] { return ceilings() >= 4; }, 60000)) << session.output().toStdString();
    EXPECT_TRUE(session.isRunning());
    // Decoding any of the four small HEIF files would have taken the program past a gigabyte.
    const std::optional<qint64> peak = session.peakResidentKiB();
    ASSERT_TRUE(peak.has_value());
    EXPECT_LT(*peak - peakBefore, 128 * 1024) << "the program grew by " << (*peak - peakBefore) / 1024 << " MiB";
    ASSERT_TRUE(session.quit()) << session.output().toStdString();

    std::unique_ptr<RealmManager> db = session.database();
    Shared<RealmManager>::replace(db.get());
    QStringList files;
    for (const PhotoPtr &p : Library::defaultLibrary()->photos())
        files << p->filename();
    Shared<RealmManager>::reset();
    EXPECT_TRUE(files.contains(QStringLiteral("dropped.jpg"))) << qtDebugText(files);
    EXPECT_LE(thumbnails().size(), files.size());
    for (const auto &d : damaged) {
        EXPECT_EQ(fileBytes(folder + u'/' + QLatin1String(d.name)), d.bytes) << d.name << ": left where it was";
        EXPECT_FALSE(files.contains(QLatin1String(d.name))) << d.name << ": not in the library";
    }
}

// A returning user whose home moved to another disk: the picture folder lies on another file
// system (a tmpfs made for the program), every file copied over with its name, size and time.
// The import at launch looks at the whole folder: a photo's downloaded picture is still the
// photo's and does not join the library as the user's; the user's own picture does.
TEST_F(PictureFolder, APhotosPictureOnAnotherDiskIsStillThePhotos)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    session.seedImportingFolder();
    const QString folder = session.pictureFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = folder + u"/p1.heic";
    writeFile(picture, FixturePictures::jpeg(QStringLiteral("p1"), QSize(1200, 800)));
    writeFile(folder + u"/holiday.jpg", FixturePictures::jpeg(QStringLiteral("holiday"), QSize(1200, 800)));
    {
        std::unique_ptr<RealmManager> db = session.database();
        Shared<RealmManager>::replace(db.get());
        EXPECT_TRUE(Library::defaultLibrary()->addPhoto(
            Photo::make({.id = QStringLiteral("p1"), .width = 1200, .height = 800})));
        OwnDownloads::stored(QStringLiteral("p1"), picture, *FileIdentity::of(picture)); // as its download did
        Shared<RealmManager>::reset();
    }

    session.startWith(OrvaneSession::tinyMount(folder, 16384, false));
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    const QString seen = session.filesSeenByProgram(folder);
    ASSERT_TRUE(waitUntil([&] { return FileIdentity::of(seen + u"/p1.heic").has_value(); }, 10000));
    EXPECT_NE(FileIdentity::of(seen + u"/p1.heic")->device, FileIdentity::of(picture)->device) << "another disk";
    // The import works from the end of the sorted names: p1.heic is judged before holiday.jpg.
    const QString holidayThumbnail = seen + u"/.thumb/" + UID::md5Hex(QStringLiteral("holiday.jpg")) + u".heic";
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(holidayThumbnail); }, 30000))
        << "the user's picture is imported; " << session.output().toStdString();
    ASSERT_TRUE(session.quit()) << session.output().toStdString();

    std::unique_ptr<RealmManager> db = session.database();
    Shared<RealmManager>::replace(db.get());
    QStringList imported;
    for (const PhotoPtr &p : Photo::photosOfType(QStringLiteral("locally")))
        imported << p->filename();
    const bool kept = db->object<Photo>(QStringLiteral("p1")) != nullptr;
    Shared<RealmManager>::reset();
    EXPECT_EQ(imported, QStringList{QStringLiteral("holiday.jpg")});
    EXPECT_TRUE(kept);
}
