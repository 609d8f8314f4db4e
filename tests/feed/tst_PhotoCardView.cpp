#include "AnimationClock.h"
#include "FeedTestKit.h"
#include "FixturePictures.h"
#include "Library.h"
#include "PhotoCardViewModel.h"
#include "QtPrinters.h"
#include "RecordingExternalOpener.h"
#include "QuickHarness.h"
#include "ThumbnailCache.h"

#include <QLineF>
#include <QQuickItem>

namespace {

QColor fixtureColour(const QString &id, bool top)
{
    const QImage picture = QImage::fromData(FixturePictures::jpeg(id, {40, 40}));
    return picture.pixelColor(20, top ? 5 : 35);
}

class PhotoCardViewTest : public ::testing::Test
{
protected:
    // A card of `photo`, one of the photos of a feed.
    QQuickItem *load(const PhotoPtr &photo)
    {
        PhotosManager *feed = scope.feed(QStringLiteral("list"));
        feed->photoModel()->replace({photo});
        card = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("PhotoCardView"),
                       {{QStringLiteral("feed"), QVariant::fromValue(feed)}, {QStringLiteral("photoId"), photo->id()}});
        EXPECT_TRUE(card) << ui.errors().toStdString();
        return card;
    }
    PhotoCardViewModel *model() const { return card->property("card").value<PhotoCardViewModel *>(); }
    QQuickItem *find(const char *name) const { return ui.find(QString::fromLatin1(name)); }
    bool shows(const char *name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // The image layer exists while the card has an address to load.
    bool showsImage() const { return find("imageLayer")->property("item").value<QQuickItem *>(); }
    QString thumb(const QString &id, int w = 280, int h = 160) const
    {
        return scope.service.url(u"/img/thumb/" + id).toString() + QStringLiteral("?w=%1&h=%2").arg(w).arg(h);
    }
    QRectF rect(QQuickItem *item) const
    {
        return item->mapRectToItem(card, QRectF(0, 0, item->width(), item->height()));
    }

    FeedScope scope;
    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *card = nullptr;
};

} // namespace

// A card is 280 x 160 whatever the photo's size (a 6000 x 4000 photo too: its stored thumbnail
// would be 280 x 190, the card crops the picture to fill); the thumbnail is loaded when the card
// shows, the placeholder stands in until it has arrived.
TEST_F(PhotoCardViewTest, AThumbnailFillingTheCard)
{
    PhotoPtr photo = feedPhoto(QStringLiteral("p1"), 6000, 4000);
    photo->setThumbUrl(thumb(QStringLiteral("p1"), 600, 400));
    photo->setColor(QStringLiteral("#102030"));
    ASSERT_TRUE(load(photo));
    EXPECT_EQ(QSizeF(card->width(), card->height()), QSizeF(280, 160));
    EXPECT_EQ(photo->cardSize(), QSizeF(280, 190));
    EXPECT_EQ(model()->url(), QUrl(thumb(QStringLiteral("p1"), 600, 400)));
    EXPECT_TRUE(shows("placeholder"));

    QQuickItem *thumbnail = find("thumbnail");
    ASSERT_TRUE(waitUntil([&] { return thumbnail->property("status").toInt() == 1; })); // Ready
    EXPECT_FALSE(shows("placeholder"));
    EXPECT_EQ(rect(thumbnail), QRectF(0, 0, 280, 160));
    const QImage shot = ui.grab(card);
    ui.save(shot, QStringLiteral("photo-card"));
    // Scaled to 280 x 187 and centred: the top band down to about y 80, the bottom band below.
    EXPECT_TRUE(Pixels::near(shot.pixelColor(2, 2), fixtureColour(QStringLiteral("p1"), true), 24));
    EXPECT_TRUE(Pixels::near(shot.pixelColor(277, 70), fixtureColour(QStringLiteral("p1"), true), 24));
    EXPECT_TRUE(Pixels::near(shot.pixelColor(277, 90), fixtureColour(QStringLiteral("p1"), false), 24));
    EXPECT_TRUE(Pixels::near(shot.pixelColor(2, 157), fixtureColour(QStringLiteral("p1"), false), 24));
}

// Under the pointer: the badges of the photo's flags in the top-right corner, left to right
// "Portrait", "4K", "5K", 8 points apart and from the edges; the set-as-desktop bar in the middle,
// or the save button for a picture of the auto-changing set; the link under it when the photo
// offers one.
TEST_F(PhotoCardViewTest, HoverShowsBadgesActionsAndLink)
{
    const struct
    {
        const char *label;
        qint64 width, height;
        QString type;
        std::optional<bool> linkable;
        QString heading;
        QStringList badges;
        const char *action;
        bool link;
    } cases[] = {
        {"portrait 5K", 3000, 5400, QStringLiteral("photo"), true, QStringLiteral("Dunes"), {QStringLiteral("Portrait"), QStringLiteral("5K")}, "DesktopImageActionsView", true},
        {"4K landscape", 3840, 2160, QString(), false, QStringLiteral("Dunes"), {QStringLiteral("4K")}, "DesktopImageActionsView", false},
        {"plain, link without heading", 1920, 1080, QStringLiteral("photo"), true, QString(), {}, "DesktopImageActionsView", false},
        {"auto-changing", 1080, 1920, QStringLiteral("random"), std::nullopt, QStringLiteral("Dunes"), {QStringLiteral("Portrait")}, "saveButton", false},
    };
    for (const auto &c : cases) {
        PhotoPtr photo = feedPhoto(QStringLiteral("p"), c.width, c.height);
        photo->setType(c.type);
        photo->setLinkable(c.linkable);
        photo->setHeading(c.heading);
        photo->setLink(QStringLiteral("https://example.test/p"));
        ASSERT_TRUE(load(photo));
        EXPECT_FALSE(shows("hoverLayer")) << c.label;
        ui.hover(card);
        ui.grab(); // lays out what the hover brought
        EXPECT_TRUE(shows("hoverLayer")) << c.label;

        qreal right = 280 - 8;
        for (const QString &badge : c.badges) {
            QQuickItem *item = ui.find(u"badge:" + badge);
            ASSERT_TRUE(item) << c.label << " " << badge.toStdString();
            EXPECT_EQ(rect(item).top(), 8) << c.label;
        }
        for (auto it = c.badges.crbegin(); it != c.badges.crend(); ++it) {
            const QRectF r = rect(ui.find(u"badge:" + *it));
            EXPECT_EQ(r.right(), right) << c.label << " " << it->toStdString();
            right = r.left() - 8;
        }
        EXPECT_EQ(model()->badges(), c.badges) << c.label;
        EXPECT_TRUE(shows(c.action)) << c.label;
        EXPECT_EQ(shows("link"), c.link) << c.label;
        if (c.link) {
            QQuickItem *link = find("link");
            EXPECT_FALSE(link->property("font").value<QFont>().underline());
            ui.hover(link);
            ui.grab(); // lays out what the hover brought
            EXPECT_TRUE(link->property("font").value<QFont>().underline());
            EXPECT_GT(rect(link).top(), rect(find(c.action)).bottom()) << "under the action";
        } else {
            EXPECT_NEAR(rect(find(c.action)).center().y(), 80, 1) << c.label << ": in the middle";
        }
        ui.leave();
        EXPECT_FALSE(shows("hoverLayer")) << c.label;
    }
}

// While a set or a save runs from the card: the picture blurred, a busy indicator in the middle,
// and under the pointer neither badges, nor actions, nor link.
TEST_F(PhotoCardViewTest, DownloadingBlursAndHidesTheActions)
{
    PhotoPtr photo = feedPhoto(QStringLiteral("p"), 3840, 2160);
    photo->setThumbUrl(thumb(QStringLiteral("p")));
    photo->setLinkable(true);
    photo->setHeading(QStringLiteral("Heading"));
    ASSERT_TRUE(load(photo));
    ASSERT_TRUE(waitUntil([&] { return find("thumbnail")->property("status").toInt() == 1; }));
    QObject *blur = find("imageLayer")->property("item").value<QObject *>();
    ASSERT_TRUE(blur);
    EXPECT_FALSE(blur->property("showOverlay").toBool());
    EXPECT_FALSE(shows("progress"));

    model()->setIsDownloading(true);
    ui.hover(card);
    ui.grab(); // lays out what the hover brought
    EXPECT_TRUE(blur->property("showOverlay").toBool());
    EXPECT_EQ(blur->property("blurRadius").toReal(), 1.0);
    EXPECT_TRUE(shows("progress"));
    EXPECT_LT(QLineF(rect(find("progress")).center(), QPointF(140, 80)).length(), 1.0);
    EXPECT_FALSE(shows("hoverLayer"));

    model()->setIsDownloading(false);
    EXPECT_FALSE(blur->property("showOverlay").toBool());
    EXPECT_TRUE(shows("hoverLayer"));
    EXPECT_FALSE(shows("progress"));
}

// A thumbnail that fails is loaded again, 0.3 s after each failure, three times; the fourth
// failure is reported with the device id and the address, and nothing more is loaded.
TEST_F(PhotoCardViewTest, AFailingThumbnailIsReloadedThreeTimesThenReported)
{
    scope.service.script(QStringLiteral("/img/thumb/"), FixtureFault::httpStatus(404));
    PhotoPtr photo = feedPhoto(QStringLiteral("p"));
    photo->setThumbUrl(thumb(QStringLiteral("p")));
    ASSERT_TRUE(load(photo));
    const auto loads = [&] { return scope.service.requests(QStringLiteral("/img/thumb/")).size(); };
    for (int reload = 1; reload <= PhotoCardViewModel::maxReloads; ++reload) {
        ASSERT_TRUE(waitUntil([&] { return model()->loadRetry() == reload; })) << reload;
        EXPECT_FALSE(showsImage()) << "no image layer until the reload";
        EXPECT_EQ(loads(), reload);
        scope.time.scheduler().advance(PhotoCardViewModel::reloadDelayMs - 1);
        EXPECT_FALSE(showsImage());
        scope.time.scheduler().advance(1);
        EXPECT_TRUE(showsImage()) << reload;
    }
    ASSERT_TRUE(waitUntil([&] { return scope.analytics.count(QStringLiteral("img_fail_thumb")) == 1; }));
    EXPECT_EQ(loads(), 4);
    EXPECT_EQ(scope.analytics.events.constLast().second,
              AnalyticsParams({{QStringLiteral("did"), QString::fromLatin1(FeedScope::deviceId)}, {QStringLiteral("url"), thumb(QStringLiteral("p"))}}));
    EXPECT_TRUE(shows("placeholder"));
    scope.time.scheduler().advance(10'000);
    EXPECT_EQ(loads(), 4);
}

// The link opens in the browser only when it is an http or https address.
TEST_F(PhotoCardViewTest, TheLinkOpensOnlyWebAddresses)
{
    const struct
    {
        QString link;
        bool opens;
    } cases[] = {
        {QStringLiteral("https://example.test/a?b=c"), true},
        {QStringLiteral("http://example.test/a"), true},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("ftp://example.test/a"), false},
        {QStringLiteral("orvane://settings"), false},
        {QStringLiteral("//example.test/a"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("not an address"), false},
    };
    RecordingExternalOpener browser;
    for (const auto &c : cases) {
        PhotoPtr photo = feedPhoto(QStringLiteral("p"));
        photo->setLinkable(true);
        photo->setHeading(QStringLiteral("Heading"));
        photo->setLink(c.link);
        ASSERT_TRUE(load(photo));
        ui.hover(card);
        ui.grab(); // lays out what the hover brought
        browser.opened.clear();
        ui.click(find("link"));
        EXPECT_EQ(browser.opened, c.opens ? QList<QUrl>{QUrl(c.link)} : QList<QUrl>{}) << c.link.toStdString();
    }
}

// The save button of an auto-changing picture: busy for 0.5 s, the picture kept in the library
// as an ordinary one, "pick_random_photo" once; hovered again, the card offers the bar.
TEST_F(PhotoCardViewTest, SavingAnAutoChangingPicture)
{
    PhotoPtr photo = feedPhoto(QStringLiteral("r1"));
    photo->setType(QStringLiteral("random"));
    ASSERT_TRUE(load(photo));
    ui.hover(card);
    ui.grab(); // lays out what the hover brought
    ui.click(find("saveButton"));
    EXPECT_TRUE(model()->isDownloading());
    EXPECT_TRUE(shows("progress"));
    EXPECT_TRUE(photo->type().isNull());
    QStringList library;
    for (const PhotoPtr &p : Library::defaultLibrary()->photos())
        library << p->id() + u':' + p->type();
    EXPECT_EQ(library, QStringList({QStringLiteral("r1:")}));
    EXPECT_EQ(scope.analytics.events,
              (QList<QPair<QString, AnalyticsParams>>{{QStringLiteral("pick_random_photo"), {{QStringLiteral("photo_id"), QStringLiteral("r1")}}}}));

    scope.time.scheduler().advance(PhotoCardViewModel::saveDurationMs - 1);
    EXPECT_TRUE(model()->isDownloading());
    scope.time.scheduler().advance(1);
    EXPECT_FALSE(model()->isDownloading());
    ui.leave();
    ui.hover(card);
    ui.grab(); // lays out what the hover brought
    EXPECT_TRUE(shows("DesktopImageActionsView"));
    EXPECT_FALSE(shows("saveButton"));
    EXPECT_TRUE(scope.service.requests(QStringLiteral("CreateReaction")).isEmpty());
}

// A card made again while its photo is being set or saved (scrolled out of view and back, the
// popover's content let go and made again) looks busy like the card it replaces, and stops when
// the set or the save ends, whichever card shows it then.
TEST_F(PhotoCardViewTest, ACardMadeAgainWhileItsSetRunsLooksBusy)
{
    const struct
    {
        const char *action;
        QString type;
    } cases[] = {{"set", QStringLiteral("photo")}, {"save", QStringLiteral("random")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        PhotoPtr photo = feedPhoto(c.type + u"-1");
        photo->setType(c.type);
        ASSERT_TRUE(load(photo));
        if (c.type == u"photo") {
            scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::hold(), 1);
            model()->setDesktopImage(QVariant());
            ASSERT_TRUE(waitUntil([&] {
                scope.time.scheduler().runDue();
                return scope.service.heldCount() == 1;
            }, 60000));
        } else {
            model()->saveRandomPhoto();
        }
        ASSERT_TRUE(model()->isDownloading());

        ASSERT_TRUE(load(photo)); // the harness drops the card it showed
        EXPECT_TRUE(model()->isDownloading());
        EXPECT_TRUE(shows("progress"));
        PhotoPtr other = feedPhoto(QStringLiteral("other"));
        card = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("PhotoCardView"),
                       {{QStringLiteral("feed"), QVariant::fromValue(scope.feed(QStringLiteral("elsewhere")))}, {QStringLiteral("photoId"), photo->id()}});
        ASSERT_TRUE(card);
        EXPECT_FALSE(model()->isDownloading()) << "another feed's card of the same photo is not busy";

        ASSERT_TRUE(load(photo));
        if (c.type == u"photo") {
            scope.service.clearScripts();
            scope.service.release();
            // The engine shows the set complete for a moment before it answers.
            ASSERT_TRUE(waitUntil([&] {
                scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
                return !model()->isDownloading();
            }, 60000));
        } else {
            scope.time.scheduler().advance(PhotoCardViewModel::saveDurationMs);
            EXPECT_FALSE(model()->isDownloading());
        }
        EXPECT_FALSE(shows("progress"));
    }
}

// A card made again for a photo whose thumbnail it showed (scrolled out of view and back) shows
// the picture at once: no placeholder, no new request. A thumbnail that failed is not kept.
TEST_F(PhotoCardViewTest, AThumbnailShownBeforeComesBackAtOnce)
{
    ThumbnailCache::shared()->clear();
    PhotoPtr photo = feedPhoto(QStringLiteral("p7"), 3000, 2000);
    photo->setThumbUrl(thumb(QStringLiteral("p7")));
    ASSERT_TRUE(load(photo));
    EXPECT_FALSE(model()->isImageCached());
    ASSERT_TRUE(waitUntil([&] { return find("thumbnail")->property("status").toInt() == 1; }));
    const auto requests = [&] { return scope.service.requests(QStringLiteral("/img/thumb/p7")).size(); };
    ASSERT_EQ(requests(), 1);
    const QImage first = ui.grab(card);

    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(load(photo)); // the harness drops the card it showed
        EXPECT_TRUE(model()->isImageCached());
        EXPECT_EQ(find("thumbnail")->property("status").toInt(), 1) << "ready as soon as the card is made";
        EXPECT_FALSE(shows("placeholder"));
        EXPECT_EQ(model()->url(), QUrl(thumb(QStringLiteral("p7"))));
        const QImage shot = ui.grab(card);
        EXPECT_TRUE(Pixels::near(shot.pixelColor(140, 20), first.pixelColor(140, 20), 8));
        EXPECT_EQ(requests(), 1) << "nothing asked again";
    }

    // A thumbnail that cannot be loaded leaves nothing in memory.
    PhotoPtr broken = feedPhoto(QStringLiteral("p8"), 3000, 2000);
    broken->setThumbUrl(scope.service.url(QStringLiteral("/nothing/here.jpg")).toString());
    ASSERT_TRUE(load(broken));
    ASSERT_TRUE(waitUntil([&] { return model()->loadRetry() >= 1; }));
    EXPECT_FALSE(ThumbnailCache::shared()->contains(broken->thumbUrl()));
}

// The memory kept for thumbnails is bounded: the least recently shown go first.
TEST(ThumbnailCache, KeepsTheMostRecentlyShownWithinItsLimit)
{
    const QImage picture(100, 100, QImage::Format_ARGB32); // 40 000 bytes
    ThumbnailCache cache(100'000);
    cache.insert(QStringLiteral("a"), picture);
    cache.insert(QStringLiteral("b"), picture);
    EXPECT_FALSE(cache.image(QStringLiteral("a")).isNull()); // "a" is now the more recent
    cache.insert(QStringLiteral("c"), picture);
    EXPECT_TRUE(cache.contains(QStringLiteral("a")));
    EXPECT_FALSE(cache.contains(QStringLiteral("b")));
    EXPECT_TRUE(cache.contains(QStringLiteral("c")));
    EXPECT_LE(cache.usedBytes(), 100'000);
    cache.insert(QStringLiteral("huge"), QImage(1000, 1000, QImage::Format_ARGB32));
    EXPECT_FALSE(cache.contains(QStringLiteral("huge"))) << "larger than the whole cache: not kept";
    EXPECT_TRUE(cache.contains(QStringLiteral("a")));
}

// The shared cache holds 300 MiB of decoded thumbnails, counted by each picture's bytes: exactly
// that much stays, and the next picture, however small, sends the least recently shown away.
TEST(ThumbnailCache, TheSharedCacheHolds300MiB)
{
    ThumbnailCache *cache = ThumbnailCache::shared();
    cache->clear();
    const QImage picture(1024, 2560, QImage::Format_ARGB32); // 10 MiB; the entries share its pixels
    ASSERT_EQ(picture.sizeInBytes(), 10 * 1024 * 1024);
    for (int i = 0; i < 30; ++i)
        cache->insert(QString::number(i), picture);
    EXPECT_EQ(cache->usedBytes(), 314'572'800);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(cache->contains(QString::number(i))) << i;

    EXPECT_FALSE(cache->image(QStringLiteral("0")).isNull()); // "1" is now the least recently shown
    cache->insert(QStringLiteral("tiny"), QImage(1, 1, QImage::Format_ARGB32));
    EXPECT_FALSE(cache->contains(QStringLiteral("1")));
    EXPECT_TRUE(cache->contains(QStringLiteral("0")));
    EXPECT_TRUE(cache->contains(QStringLiteral("tiny")));
    EXPECT_EQ(cache->usedBytes(), 314'572'800 - 10 * 1024 * 1024 + 4);
    cache->clear();
}
