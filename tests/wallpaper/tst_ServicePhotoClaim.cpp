// test-options: timeout=300
#include "QtPrinters.h"
#include "WallpaperTestKit.h"

#include "FixtureData.h"
#include "Library.h"
#include "UID.h"

namespace {

// The user's own pictures in the picture folder: one imported, one that came while importing
// was off. Service ids "IMG_0042", "IMG_0043" and the imported picture's id collide with them.
const QString imported = QStringLiteral("IMG_0042.heic");
const QString notImported = QStringLiteral("IMG_0043.heic");

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct UserPictures
{
    QByteArray imported;
    QByteArray notImported;
};

UserPictures placeUserPictures(EngineScope &scope)
{
    writeHalves(scope.inFolder(imported), {1600, 1000}, Qt::green, Qt::yellow);
    writeHalves(scope.inFolder(notImported), {1600, 1000}, Qt::cyan, Qt::magenta);
    EXPECT_TRUE(Library::defaultLibrary()->addPhoto(Photo::fromLocalUrl(QUrl::fromLocalFile(scope.inFolder(imported)))));
    return {bytesOf(scope.inFolder(imported)), bytesOf(scope.inFolder(notImported))};
}

void expectUserPicturesIntact(EngineScope &scope, const UserPictures &before)
{
    EXPECT_EQ(bytesOf(scope.inFolder(imported)), before.imported);
    EXPECT_EQ(bytesOf(scope.inFolder(notImported)), before.notImported);
    const PhotoPtr record = scope.realm->object<Photo>(UID::md5Hex(imported));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type(), QStringLiteral("locally"));
    EXPECT_EQ(record->filename(), imported);
    EXPECT_EQ(record->width(), 1600);
    bool listed = false;
    for (const PhotoPtr &photo : Library::defaultLibrary()->photos())
        listed = listed || photo->id() == record->id();
    EXPECT_TRUE(listed);
}

// The first photo of the feed's first page, as the service answers it with the id given.
PhotoPtr feedPhotoWithId(EngineScope &scope, const QString &id)
{
    scope.service.script(QStringLiteral("Photos"), FixtureFault::setField(QStringLiteral("data.photos.entries.0.id"), id), 1);
    std::optional<QList<PhotoPtr>> page;
    bool answered = false;
    Network::fetchPhotos(0, std::nullopt, std::nullopt, QString::fromLatin1(FixtureData::photosListId), {},
                         [&](const std::optional<QList<PhotoPtr>> &photos, const auto &, const auto &) {
                             page = photos;
                             answered = true;
                         });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    return page && !page->isEmpty() ? page->first() : PhotoPtr();
}

} // namespace

// A feed photo whose id names a picture of the user (by file name or by record id) is not set:
// no reaction, no download, no record of its own; the user's files and record stay as they
// were. An ordinary photo of the same feed sets, and trashing it leaves the user's pictures.
TEST(ServicePhotoClaim, SettingNeverTakesTheUsersFilesOrRecords)
{
    const struct
    {
        const char *label;
        QString id;
        bool sets;
    } cases[] = {
        {"file name of an imported picture", QStringLiteral("IMG_0042"), false},
        {"id of an imported picture", UID::md5Hex(imported), false},
        {"file name of a picture never imported", QStringLiteral("IMG_0043"), false},
        {"an ordinary id", QStringLiteral("photo-01"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EngineScope scope;
        const UserPictures before = placeUserPictures(scope);
        const PhotoPtr photo = feedPhotoWithId(scope, c.id);
        ASSERT_TRUE(photo);
        ASSERT_EQ(photo->id(), c.id);

        Answers answers;
        scope.engine->setDesktopImage(photo, true, answers.completion());
        if (c.sets) {
            // Applied: its short finish is scheduled.
            const QList<qint64> &delays = scope.time.scheduler().scheduledDelays();
            ASSERT_TRUE(waitUntil([&] { return delays.contains(DesktopImageManager::finishDelayMs); }, 60000));
            scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        }
        ASSERT_TRUE(answers.wait());
        EXPECT_EQ(answers.received, QList<bool>{c.sets});
        settleEvents();
        expectUserPicturesIntact(scope, before);
        if (!c.sets) {
            EXPECT_TRUE(scope.service.requests(QStringLiteral("CreateReaction")).isEmpty());
            EXPECT_TRUE(scope.service.requests(QStringLiteral("/img/wp/")).isEmpty());
            EXPECT_TRUE(scope.calls().isEmpty());
            EXPECT_EQ(Library::defaultLibrary()->photos().size(), 1);
            continue;
        }
        EXPECT_EQ(scope.calls(), (QStringList{QStringLiteral("eDP-1=Orvane/photo-01.heic"), QStringLiteral("HDMI-1=Orvane/photo-01.heic")}));
        scope.engine->deletePhotoFiles(scope.realm->object<Photo>(c.id));
        EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("photo-01.heic"))));
        expectUserPicturesIntact(scope, before);
    }
}

// Random photos whose ids collide with the user's pictures are passed by; the others are set,
// and retiring them later leaves the user's pictures alone.
TEST(ServicePhotoClaim, TheAutoChangingCycleNeverTakesOrRetiresTheUsersPictures)
{
    EngineScope scope;
    const UserPictures before = placeUserPictures(scope);
    scope.service.script(QStringLiteral("RandomPhotos"), FixtureFault::setField(QStringLiteral("data.randomPhotos.0.id"), QStringLiteral("IMG_0042")), 1);
    scope.service.script(QStringLiteral("RandomPhotos"), FixtureFault::setField(QStringLiteral("data.randomPhotos.1.id"), UID::md5Hex(imported)), 1);
    runRandomChange(scope);
    EXPECT_TRUE(scope.calls().isEmpty());
    EXPECT_TRUE(Photo::photosOfType(QStringLiteral("random")).isEmpty());
    expectUserPicturesIntact(scope, before);

    scope.service.script(QStringLiteral("RandomPhotos"), FixtureFault::setField(QStringLiteral("data.randomPhotos.0.id"), QStringLiteral("IMG_0043")), 1);
    runRandomChange(scope);
    EXPECT_EQ(scope.calls(), (QStringList{QStringLiteral("eDP-1=Orvane/random-2.heic"), QStringLiteral("HDMI-1=Orvane/random-2.heic")}));
    expectUserPicturesIntact(scope, before);

    runRandomChange(scope); // retires random-2
    EXPECT_FALSE(QFileInfo::exists(scope.inFolder(QStringLiteral("random-2.heic"))));
    EXPECT_FALSE(scope.realm->object<Photo>(QStringLiteral("IMG_0043")));
    expectUserPicturesIntact(scope, before);
}

// A service photo stored under a name an imported picture shares (an older version let it
// adopt the file): retiring or trashing it takes its record and thumbnail, never the picture.
TEST(ServicePhotoClaim, RetiringOrTrashingNeverDeletesAnImportedPicture)
{
    for (const bool trash : {false, true}) {
        SCOPED_TRACE(trash ? "trash" : "retire");
        EngineScope scope;
        const UserPictures before = placeUserPictures(scope);
        const PhotoPtr service = Photo::make({.id = QStringLiteral("IMG_0042"), .type = trash ? QStringLiteral("photo") : QStringLiteral("random"), .width = 1600, .height = 1000});
        ASSERT_TRUE(Library::defaultLibrary()->addPhoto(service));
        const QString thumbnail = service->localThumbFileURL().toLocalFile();
        writeHalves(thumbnail, {280, 175});
        if (trash)
            scope.engine->deletePhotoFiles(service);
        else
            scope.engine->deletePhotos({QStringLiteral("IMG_0042")});
        EXPECT_FALSE(scope.realm->object<Photo>(QStringLiteral("IMG_0042")));
        EXPECT_FALSE(QFileInfo::exists(thumbnail));
        expectUserPicturesIntact(scope, before);
    }
}
