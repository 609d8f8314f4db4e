// test-options: timeout=120
#include "PagesTestScope.h"
#include "PictureCardViewModel.h"
#include "QtPrinters.h"
#include "TestUtil.h"
#include "RecordingAnalytics.h"

#include "Library.h"
#include "OwnDownloads.h"
#include "UID.h"

#include <QImage>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QString trashed(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/")
        + name;
}

void writePicture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path, "JPG")) << path.toStdString();
}

class PictureCardTest : public ::testing::Test
{
protected:
    // A stored library photo: a picture of the folder ("locally", named `file`) or a downloaded
    // one (any other type, its file "<id>.heic", recorded as its download), with its picture,
    // thumbnail and variant on disk.
    PhotoPtr libraryPhoto(const QString &id, const QString &type, bool withThumbnail = true)
    {
        const bool local = type == u"locally";
        const QString file = id + (local ? u".jpg" : u".heic");
        PhotoPtr p = local ? Photo::fromLocalUrl(QUrl::fromLocalFile(folder(file)))
                           : Photo::make({.id = id, .type = type, .width = 1600, .height = 1000});
        EXPECT_TRUE(p && Library::defaultLibrary()->addPhoto(p));
        const QString picture = p->localFileURL().toLocalFile();
        writePicture(picture);
        if (!local)
            OwnDownloads::stored(id, picture, *FileIdentity::of(picture));
        if (withThumbnail)
            writePicture(p->localThumbFileURL().toLocalFile());
        writePicture(p->localNotchFileURL().toLocalFile());
        return p;
    }
    QString folder(const QString &name) const { return QDir(Preferences::shared()->desktopImageDirectory()).filePath(name); }
    std::unique_ptr<PictureCardViewModel> cardOf(const PhotoPtr &p)
    {
        auto card = std::make_unique<PictureCardViewModel>();
        card->setPhotoId(p->id());
        card->showThumbnail();
        return card;
    }

    PagesTestScope scope;
    FixtureService &service = scope.service;
    RecordingAnalytics analytics;
};

} // namespace

// A photo without a type is reported ("trash_photo", then the "TRASH" reaction with its id) before
// its files and record go; any typed photo only goes. The user's own picture (type "locally")
// goes to the Trash, never deleted; the thumbnail and variant, ours, are deleted.
TEST_F(PictureCardTest, TrashReportsServicePhotosAndKeepsTheUsersPictureInTheTrash)
{
    const struct
    {
        const char *id, *type;
        bool reported, pictureInTrash;
    } cases[] = {
        {"svc", nullptr, true, false},
        {"local", "locally", false, true},
        {"typed", "photo", false, false},
    };
    for (const auto &c : cases) {
        const PhotoPtr p = libraryPhoto(QString::fromLatin1(c.id), QString::fromLatin1(c.type));
        const QString picture = p->localFileURL().toLocalFile();
        const QString thumbnail = p->localThumbFileURL().toLocalFile();
        const QString notch = p->localNotchFileURL().toLocalFile();
        const QString id = p->id();
        analytics.events.clear();
        service.clearRequests();

        cardOf(p)->trash();

        EXPECT_EQ(analytics.names(), c.reported ? QStringList{QStringLiteral("trash_photo")} : QStringList()) << c.id;
        if (c.reported) {
            EXPECT_EQ(analytics.events.first().second.value(QStringLiteral("photo_id")), id);
        }
        EXPECT_FALSE(QFileInfo::exists(picture)) << c.id;
        EXPECT_EQ(QFileInfo::exists(trashed(QFileInfo(picture).fileName())), c.pictureInTrash) << c.id;
        EXPECT_FALSE(QFileInfo::exists(thumbnail)) << c.id;
        EXPECT_FALSE(QFileInfo::exists(notch)) << c.id;
        EXPECT_FALSE(QFileInfo::exists(trashed(QFileInfo(thumbnail).fileName()))) << c.id;
        EXPECT_TRUE(Photo::photosWithIds({id}).isEmpty()) << c.id;

        if (c.reported) {
            ASSERT_TRUE(waitUntil([&] { return !service.requests(QStringLiteral("CreateReaction")).isEmpty(); })) << c.id;
            settleEvents();
            ASSERT_EQ(service.requests(QStringLiteral("CreateReaction")).size(), 1) << c.id;
            const auto request = service.requests(QStringLiteral("CreateReaction")).first();
            EXPECT_EQ(request.variables().value(QStringLiteral("photoId")).toString(), id);
            EXPECT_EQ(request.variables().value(QStringLiteral("type")).toString(), QStringLiteral("TRASH"));
            EXPECT_FALSE(request.variables().contains(QStringLiteral("screens")) && !request.variables().value(QStringLiteral("screens")).isNull());
        } else {
            settleEvents();
            EXPECT_TRUE(service.requests(QStringLiteral("CreateReaction")).isEmpty()) << c.id;
        }
    }
}

// A second tap on a card whose photo is already gone reports nothing and removes nothing.
TEST_F(PictureCardTest, TrashingTwiceDoesNothingMore)
{
    const PhotoPtr p = libraryPhoto(QStringLiteral("svc"), {});
    auto card = cardOf(p);
    card->trash();
    ASSERT_TRUE(waitUntil([&] { return !service.requests(QStringLiteral("CreateReaction")).isEmpty(); }));
    settleEvents();
    service.clearRequests();
    analytics.events.clear();
    const PhotoPtr again = libraryPhoto(QStringLiteral("other"), {}); // a photo the second tap must leave alone
    card->trash();
    settleEvents();
    EXPECT_TRUE(scope.outgoing().isEmpty()) << scope.outgoing().join(u", ").toStdString();
    EXPECT_EQ(Photo::photosWithIds({again->id()}).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(again->localFileURL().toLocalFile()));
    EXPECT_TRUE(analytics.names().isEmpty());
    EXPECT_TRUE(card->url().isEmpty()) << "a deleted photo has no thumbnail";
}

// Only the first failed load counts. A picture of the folder whose thumbnail file is missing gets
// its thumbnail made again (queued), its image layer removed and loaded again 1 s later; a
// thumbnail that is there but does not decode, and a service thumbnail, are only counted.
TEST_F(PictureCardTest, AMissingThumbnailOfTheFolderIsMadeAgainOnce)
{
    const struct
    {
        const char *id, *type;
        bool thumbnailFile, remade;
    } cases[] = {
        {"missing", "locally", false, true},
        {"undecodable", "locally", true, false},
        {"service", "photo", false, false},
    };
    for (const auto &c : cases) {
        PhotoPtr p = libraryPhoto(QString::fromLatin1(c.id), QString::fromLatin1(c.type), c.thumbnailFile);
        if (QString::fromLatin1(c.type) != u"locally") {
            ASSERT_TRUE(scope.realm->write([&] { p->setThumbUrl(service.baseUrl().toString() + u"/img/thumb/" + p->id()); }));
        }
        // The thumbnail file on disk (empty when there is none): a remake writes it anew.
        const QString thumbnail = p->localThumbFileURL().toLocalFile();
        const auto thumbnailBytes = [&] {
            QFile f(thumbnail);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = thumbnailBytes();
        auto card = cardOf(p);
        const QUrl url = card->url();
        ASSERT_FALSE(url.isEmpty()) << c.id;

        card->handleThumbnailFailure();
        EXPECT_EQ(card->loadRetry(), 1) << c.id;
        Dispatch::waitForWorkers();
        EXPECT_EQ(thumbnailBytes(), before) << "the remake waits for the queue";
        EXPECT_EQ(card->url().isEmpty(), c.remade) << c.id;
        QCoreApplication::processEvents();
        Dispatch::waitForWorkers();
        EXPECT_EQ(thumbnailBytes() != before, c.remade) << c.id;
        if (c.remade) {
            EXPECT_TRUE(QImage(thumbnail).size().isValid()) << c.id;
        }
        scope.time.scheduler().advance(999);
        EXPECT_EQ(card->url().isEmpty(), c.remade) << c.id;
        scope.time.scheduler().advance(1);
        EXPECT_EQ(card->url(), url) << c.id;

        // The file gone again: a second failure makes nothing more.
        if (c.remade)
            QFile::remove(thumbnail);
        const QByteArray afterFirst = thumbnailBytes();
        card->handleThumbnailFailure();
        QCoreApplication::processEvents();
        scope.time.scheduler().advance(2000);
        EXPECT_EQ(card->loadRetry(), 1) << c.id;
        EXPECT_EQ(card->url(), url) << c.id;
        settleEvents();
        EXPECT_EQ(thumbnailBytes(), afterFirst) << c.id;
    }
}

// The card follows its record: a change of its size flags or its type is published.
TEST_F(PictureCardTest, TheCardFollowsItsRecord)
{
    PhotoPtr p = libraryPhoto(QStringLiteral("live"), {});
    auto card = cardOf(p);
    EXPECT_EQ(card->badges(), QStringList{});
    EXPECT_FALSE(card->isRandom());
    int changes = 0;
    QObject::connect(card.get(), &PictureCardViewModel::photoChanged, [&] { ++changes; });
    ASSERT_TRUE(scope.realm->write([&] {
        p->setIsPortial(true);
        p->setIs5K(true);
        p->setType(QStringLiteral("random"));
    }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(card->badges(), (QStringList{QStringLiteral("Portrait"), QStringLiteral("5K")}));
    EXPECT_TRUE(card->isRandom());
    EXPECT_EQ(card->card()->photo(), p);
}

// A picture of the folder replaced by the user gets its thumbnail made anew under the same name,
// then its record changes: the card hands the view an empty address and then the thumbnail's
// again, so that it is read afresh.
TEST_F(PictureCardTest, AThumbnailMadeAnewIsReadAfresh)
{
    PhotoPtr p = libraryPhoto(QStringLiteral("mine"), QStringLiteral("locally"));
    auto card = cardOf(p);
    const QUrl thumbnail = card->url();
    ASSERT_FALSE(thumbnail.isEmpty());
    QList<QUrl> urls;
    QObject::connect(card.get(), &PictureCardViewModel::urlChanged, [&] { urls << card->url(); });
    ASSERT_TRUE(scope.realm->write([&] { p->setUpdatedAt(QDateTime::currentDateTimeUtc()); }));
    EXPECT_EQ(urls, (QList<QUrl>{QUrl(), thumbnail}));
}
