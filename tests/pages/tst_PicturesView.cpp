// test-options: timeout=240
#include "../feed/FeedTestKit.h"
#include "AnimationClock.h"
#include "PictureCardViewModel.h"
#include "PhotoCardViewModel.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingPagesServices.h"
#include "Router.h"

#include "ImageFileManager.h"
#include "Library.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

// Fixture for the library page loaded in a 280 by 630 window: the helpers put photos in the
// library, load the page, and find its cards by object name, and the members are destroyed only
// after TearDown has drained workers and events.
class PicturesViewTest : public ::testing::Test
{
protected:
    // The router is reset before and after each test so that navigation done by one test, such as
    // the header and page-made-again tests, does not reach the next.
    void SetUp() override { Shared<Router>::reset(); }
    void TearDown() override
    {
        Shared<Router>::reset();
        // Queued worker jobs finish and their posted events are delivered before the members below
        // are destroyed, so nothing runs against a torn-down scope.
        Dispatch::waitForWorkers();
        QCoreApplication::processEvents();
    }

    // A picture of the folder in the library, with its thumbnail, as an import leaves it.
    PhotoPtr addPicture(const QString &name, const QColor &colour, QSize size = {1600, 1000})
    {
        // This mimics an import: a real JPG in the folder, a photo built from its file URL, and a
        // thumbnail at the card size with factor 2.0. The card can then show the picture's own
        // colour.
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = scope.inFolder(name);
        EXPECT_TRUE(image.save(file, "JPG"));
        PhotoPtr p = Photo::fromLocalUrl(QUrl::fromLocalFile(file));
        // The thumbnail is written before the photo joins the library.
        EXPECT_TRUE(ImageFileManager::makeThumbnail(file, p->localThumbFileURL().toLocalFile(), *p->cardSize(), 2.0).ok());
        EXPECT_TRUE(Library::defaultLibrary()->addPhoto(p));
        return p;
    }
    PhotoPtr addPhoto(const QString &id, const QString &type, qint64 width = 1920, qint64 height = 1080,
                      const QString &status = QStringLiteral("active"))
    {
        // No files are written, so these photos only show their colour. Width and height drive the
        // badges, which the hover test relies on.
        PhotoPtr p = Photo::make({.id = id, .type = type, .color = QStringLiteral("#406080"), .width = width,
                                  .height = height});
        p->setStatus(status);
        EXPECT_TRUE(Library::defaultLibrary()->addPhoto(p));
        return p;
    }
    QQuickItem *load()
    {
        // The loaded root is kept in page for thumbnailsReady. The grab forces a layout so that
        // later scene positions are valid.
        page = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("PicturesView"), {}, QSizeF(280, 630));
        EXPECT_TRUE(page) << ui.errors().toStdString();
        ui.grab(); // lays the list out
        return page;
    }
    QQuickItem *find(const QString &name) const { return ui.find(name); }
    // Cards are named "card:" plus the photo id. cardIds strips that five-character prefix with
    // mid(5).
    QQuickItem *cardOf(const PhotoPtr &p) const { return find(u"card:" + p->id()); }
    // The view model comes from the delegate's "card" property.
    PictureCardViewModel *model(QQuickItem *card) const { return card->property("card").value<PictureCardViewModel *>(); }
    // Returns false both when the item is missing and when it is hidden.
    bool shows(QQuickItem *card, const char *name) const
    {
        QQuickItem *item = QuickHarness::find(card, QString::fromLatin1(name));
        return item && item->isVisible();
    }
    // Every visible item under `root` whose name starts with `prefix`.
    static QList<QQuickItem *> named(QQuickItem *root, const QString &prefix)
    {
        QList<QQuickItem *> out;
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName().startsWith(prefix))
                out << child;
            out << named(child, prefix);
        }
        return out;
    }
    // The cards in the list, top to bottom, by photo id.
    QStringList cardIds() const
    {
        QList<QQuickItem *> cards = named(find(QStringLiteral("list")), QStringLiteral("card:"));
        // The cards are sorted by their scene y, so the ids follow on-screen order rather than the
        // order of the child items.
        std::sort(cards.begin(), cards.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList out;
        for (QQuickItem *c : cards)
            out << c->objectName().mid(5);
        return out;
    }
    bool thumbnailsReady()
    {
        // An empty result counts as not ready, so the wait cannot pass before any thumbnail item
        // exists. Every thumbnail must report status 1.
        return waitUntil([&] {
            const QList<QQuickItem *> thumbnails = named(page, QStringLiteral("thumbnail"));
            return !thumbnails.isEmpty() && std::all_of(thumbnails.cbegin(), thumbnails.cend(), [](QQuickItem *t) {
                return t->property("status").toInt() == 1; // Ready
            });
        });
    }
    // Lets removed delegates go.
    static void settle()
    {
        QCoreApplication::processEvents();
        // processEvents alone does not run deferred deletes outside an event loop. Sending them
        // here destroys removed delegates, so named() no longer finds them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FeedScope scope;
    RecordingPagesServices services;
    QuickHarness ui;
    AnimationClock clock;
    // Stays null until load() or a direct ui.load sets it.
    QQuickItem *page = nullptr;
};

} // namespace

// The header bar over the cards, the picture added last on top, the first card 52 points down;
// the bar stays while the column scrolls beneath it.
TEST_F(PicturesViewTest, ShowsTheLibraryNewestFirstAndKeepsAScreenshot)
{
    const PhotoPtr a = addPicture(QStringLiteral("a.jpg"), QColor(0xc0, 0x40, 0x40));
    const PhotoPtr b = addPicture(QStringLiteral("b.jpg"), QColor(0x40, 0xa0, 0x50), {1000, 1600});
    // The pending photo and the random one are added between the pictures, yet neither gets a
    // card.
    addPhoto(QStringLiteral("pending"), {}, 1920, 1080, QStringLiteral("pending"));
    addPhoto(QStringLiteral("rnd"), QStringLiteral("random"));
    const PhotoPtr c = addPicture(QStringLiteral("c.jpg"), QColor(0x40, 0x60, 0xc0));
    ASSERT_TRUE(load());

    EXPECT_EQ(find(QStringLiteral("title"))->property("text").toString(), QStringLiteral("My Pictures"));
    EXPECT_EQ(cardIds(), (QStringList{c->id(), b->id(), a->id()}));
    // The header bar is 52 high and each card is 160 high, so b's card starts at 52 + 160 = 212.
    EXPECT_EQ(cardOf(c)->mapToScene({}), QPointF(0, 52));
    EXPECT_EQ(cardOf(b)->mapToScene({}), QPointF(0, 52 + 160));
    EXPECT_EQ(QSizeF(cardOf(c)->width(), cardOf(c)->height()), QSizeF(280, 160));
    ASSERT_TRUE(thumbnailsReady());

    const QImage shot = ui.grab(page);
    // y 26 is the middle of the 52-point header bar.
    EXPECT_TRUE(Pixels::near(shot.pixelColor(140, 26), QColor(0x22, 0x22, 0x22), 2)) << "the header bar";
    // 52 + 80 = 132 is the vertical middle of c's card. The tolerance of 24 allows for JPG and
    // scaling loss.
    EXPECT_TRUE(Pixels::near(shot.pixelColor(140, 52 + 80), QColor(0x40, 0x60, 0xc0), 24)) << "c's thumbnail";
    EXPECT_TRUE(Pixels::near(shot.pixelColor(140, 52 + 160 + 80), QColor(0x40, 0xa0, 0x50), 24)) << "b's thumbnail";
    // Three cards end at 52 + 480 = 532, so y 600 lies on the bare page.
    EXPECT_TRUE(Pixels::near(shot.pixelColor(140, 600), QColor(0x32, 0x32, 0x32), 2)) << "the page below the cards";
    ui.hover(cardOf(b));
    ui.grab();
    ui.save(ui.grab(page), QStringLiteral("library-page"));

    QQuickItem *list = find(QStringLiteral("list"));
    // After scrolling by 100, c's card moves to -48 while the header stays at the top.
    list->setProperty("contentY", list->property("contentY").toReal() + 100);
    EXPECT_EQ(find(QStringLiteral("headerBar"))->mapToScene({}), QPointF(0, 0));
    EXPECT_EQ(cardOf(c)->mapToScene({}).y(), 52 - 100);
}

// Under the pointer: the badges of the photo's flags top right, and along the bottom the
// set-as-desktop bar and the trash button, except for a picture of the auto-changing set. While a
// set runs from the card, neither: the progress indicator instead.
TEST_F(PicturesViewTest, HoverShowsBadgesBarAndTrash)
{
    const struct
    {
        const char *id, *type;
        qint64 width, height;
        QStringList badges;
        bool actions;
    } cases[] = {
        {"plain", nullptr, 1920, 1080, {}, true},
        {"tall4k", "locally", 2160, 3840, {QStringLiteral("Portrait"), QStringLiteral("4K")}, true},
        {"wide5k", "photo", 5120, 2880, {QStringLiteral("5K")}, true},
        {"random", "random", 1920, 1080, {}, false},
    };
    for (const auto &c : cases) {
        const PhotoPtr p = addPhoto(QString::fromLatin1(c.id), QString::fromLatin1(c.type), c.width, c.height);
        // A random photo is not a row of the page, so its PictureCardView is loaded alone and
        // serves as the card.
        if (!c.actions) { // a random photo has no card of its own: show one directly
            page = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("PictureCardView"), {{QStringLiteral("photoId"), p->id()}});
            ASSERT_TRUE(page) << ui.errors().toStdString();
        } else {
            ASSERT_TRUE(load());
        }
        QQuickItem *card = c.actions ? cardOf(p) : page;
        ASSERT_TRUE(card) << c.id;
        EXPECT_FALSE(shows(card, "hoverLayer")) << c.id;
        ui.hover(card);
        ui.grab();
        EXPECT_TRUE(shows(card, "hoverLayer")) << c.id;
        QStringList badges;
        for (QQuickItem *b : QuickHarness::find(card, QStringLiteral("badges"))->childItems()) {
            if (b->objectName().startsWith(u"badge:"))
                badges << b->objectName().mid(6);
        }
        EXPECT_EQ(badges, c.badges) << c.id;
        EXPECT_EQ(shows(card, "DesktopImageActionsView"), c.actions) << c.id;
        EXPECT_EQ(shows(card, "trash"), c.actions) << c.id;
        if (c.actions) {
            const QRectF trash = QuickHarness::find(card, QStringLiteral("trash"))->mapRectToItem(card, QRectF(0, 0, 26, 26));
            // The 26-point trash button sits 8 points in from the right and bottom of the 280 by
            // 160 card, at (246, 126).
            EXPECT_EQ(trash, QRectF(280 - 8 - 26, 160 - 8 - 26, 26, 26)) << c.id;
            QQuickItem *bar = QuickHarness::find(card, QStringLiteral("DesktopImageActionsView"));
            // The bar's bottom-left corner is 8 points in from the card's left and bottom edges.
            EXPECT_EQ(bar->mapToItem(card, QPointF(0, bar->height())), QPointF(8, 152)) << c.id;
        }

        // While the card is busy, the hover layer is hidden even though the pointer is still over
        // the card.
        model(card)->card()->setIsDownloading(true);
        ui.grab();
        EXPECT_FALSE(shows(card, "hoverLayer")) << c.id;
        EXPECT_TRUE(shows(card, "progress")) << c.id;
        model(card)->card()->setIsDownloading(false);
        ui.leave();
    }
}

// The trash button darkens from black at 0.4 to 0.9 under the pointer, easing out over 0.3 s.
TEST_F(PicturesViewTest, TheTrashButtonDarkensUnderThePointer)
{
    const PhotoPtr p = addPhoto(QStringLiteral("p"), {});
    ASSERT_TRUE(load());
    ui.hover(cardOf(p));
    ui.grab();
    QQuickItem *trash = QuickHarness::find(cardOf(p), QStringLiteral("trash"));
    const auto alpha = [&] { return trash->property("color").value<QColor>().alphaF(); };
    EXPECT_NEAR(alpha(), 0.4, 0.01);
    ui.hover(trash);
    // At 150 ms, half of the 300 ms, a linear fade would be exactly at 0.65, the midpoint of 0.4
    // to 0.9. Being above it shows the easing out.
    clock.advanceBy(150);
    EXPECT_GT(alpha(), 0.65) << "ease-out: more than half way at half time";
    EXPECT_LT(alpha(), 0.9);
    // After 350 ms in all, the animation is over.
    clock.advanceBy(200);
    EXPECT_NEAR(alpha(), 0.9, 0.01);
}

// The bar on a library card sets its photo as the desktop picture: the card blurs and shows the
// progress while the engine works, and comes back when it is done.
TEST_F(PicturesViewTest, TheBarSetsThePhotoAsTheDesktopPicture)
{
    const PhotoPtr p = addPicture(QStringLiteral("mine.jpg"), Qt::darkYellow);
    ASSERT_TRUE(load());
    QQuickItem *card = cardOf(p);
    ui.hover(card);
    ui.grab();
    ui.click(QuickHarness::find(card, QStringLiteral("mainButton")));
    EXPECT_TRUE(model(card)->isDownloading());
    EXPECT_TRUE(shows(card, "progress"));
    // The engine's work runs on workers, so this waits up to 60 s for real completion.
    ASSERT_TRUE(waitUntil([&] { return scope.engine->fractionCompleted() == 1.0; }, 60000));
    // The finish step is scheduled on the test clock, so it runs only when the clock is advanced
    // by its delay.
    scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
    ASSERT_TRUE(waitUntil([&] { return !model(card)->isDownloading(); }));
    ASSERT_FALSE(scope.desktop.calls().isEmpty());
    EXPECT_EQ(scope.desktop.calls().first().file, p->localFileURL().toLocalFile());
    EXPECT_EQ(scope.analytics.names(), QStringList{QStringLiteral("pick_photo")});
    EXPECT_EQ(cardIds(), QStringList{p->id()}) << "set again: still one card";
}

// The trash button removes the card at once; the others keep their order.
TEST_F(PicturesViewTest, TrashRemovesTheCard)
{
    const PhotoPtr a = addPhoto(QStringLiteral("a"), {});
    const PhotoPtr b = addPicture(QStringLiteral("b.jpg"), Qt::darkRed);
    const PhotoPtr c = addPhoto(QStringLiteral("c"), QStringLiteral("photo"));
    const QString picture = b->localFileURL().toLocalFile(), thumbnail = b->localThumbFileURL().toLocalFile();
    ASSERT_TRUE(load());
    ui.hover(cardOf(b));
    ui.grab();
    ui.click(QuickHarness::find(cardOf(b), QStringLiteral("trash")));
    // The removed delegate must actually be destroyed, or cardIds would still list it.
    settle();
    ui.grab();
    // a and c stay in their newest-first order (c above a) once b's card is gone.
    EXPECT_EQ(cardIds(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_FALSE(QFileInfo::exists(picture)) << "the user's picture goes to the Trash";
    EXPECT_FALSE(QFileInfo::exists(thumbnail));
    EXPECT_TRUE(Photo::photosWithIds({b->id()}).isEmpty());
    EXPECT_EQ(Photo::photosWithIds({a->id(), c->id()}).size(), 2);
    settleEvents();
    EXPECT_TRUE(scope.service.requests(QStringLiteral("CreateReaction")).isEmpty()) << "a picture of the folder is not reported";
    // Trashing does not call any service recorded by RecordingPagesServices.
    EXPECT_TRUE(services.calls.isEmpty());
}

// The header's buttons: back leaves the page, the folder button shows the picture folder.
TEST_F(PicturesViewTest, HeaderButtonsGoBackAndOpenTheFolder)
{
    Router::shared()->navigate(Router::pictures());
    ASSERT_TRUE(load());
    ui.click(find(QStringLiteral("folder")));
    // The folder button records one "open" of the folder's file URL.
    EXPECT_EQ(services.calls, QStringList{u"open " + QUrl::fromLocalFile(scope.folder()).toString()});
    ui.click(find(QStringLiteral("back")));
    // The page was reached from no route, so back leaves the router with no current route.
    EXPECT_TRUE(Router::shared()->current().isNull());
}

// While the library stays open, a page made again (the popover's content let go and made anew)
// shows the cards the last one showed, where it showed them, and a card whose set runs still
// looks busy until the set ends. Opened anew, the page starts at its top.
TEST_F(PicturesViewTest, APageMadeAgainWhileOpenShowsWhatTheLastOneShowed)
{
    QList<PhotoPtr> photos;
    for (int i = 0; i < 10; ++i)
        photos << addPhoto(QStringLiteral("p%1").arg(i), {});
    Router::shared()->navigate(Router::pictures());
    ASSERT_TRUE(load());
    QQuickItem *list = find(QStringLiteral("list"));
    list->setProperty("contentY", list->property("contentY").toReal() + 500);
    ui.grab();
    // A card counts as in view when it overlaps the band between the header bar's bottom (52) and
    // the window's bottom (630).
    const auto inView = [&] {
        QStringList ids;
        for (const QString &id : cardIds()) {
            const qreal y = find(u"card:" + id)->mapToScene({}).y();
            if (y + 160 > 52 && y < 630)
                ids << id;
        }
        return ids;
    };
    const QStringList shown = inView();
    const qreal contentY = list->property("contentY").toReal();
    ASSERT_EQ(contentY - list->property("originY").toReal(), 500);
    // p9 is newest, so p6 is row 3: 52 + 480 - 500 = 32, which is under the 52-point bar for its
    // top 20 points.
    ASSERT_EQ(cardOf(photos.at(6))->mapToScene({}).y(), 52 + 3 * 160 - 500) << "p6 half under the header bar";

    // One CreateReaction request is held, so the set started on p6 keeps running while the page is
    // made again.
    scope.service.script(QStringLiteral("CreateReaction"), FixtureFault::hold(), 1);
    model(cardOf(photos.at(6)))->card()->setDesktopImage(QVariant());
    ASSERT_TRUE(waitUntil([&] {
        // Due timers run on the test scheduler until the held request has arrived.
        scope.time.scheduler().runDue();
        return scope.service.heldCount() == 1;
    }, 60000));

    // Loading again replaces page with a new instance while the router still shows the library.
    ASSERT_TRUE(load());
    list = find(QStringLiteral("list"));
    EXPECT_EQ(list->property("contentY").toReal(), contentY);
    EXPECT_EQ(inView(), shown);
    EXPECT_EQ(cardOf(photos.at(6))->mapToScene({}).y(), 52 + 3 * 160 - 500);
    EXPECT_TRUE(model(cardOf(photos.at(6)))->isDownloading());
    EXPECT_TRUE(shows(cardOf(photos.at(6)), "progress"));
    EXPECT_FALSE(model(cardOf(photos.at(5)))->isDownloading());

    scope.service.clearScripts();
    scope.service.release();
    // After the release, the finish delay is advanced each round until p6's card stops being busy.
    ASSERT_TRUE(waitUntil([&] {
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        return !model(cardOf(photos.at(6)))->isDownloading();
    }, 60000));

    // Leaving and navigating back opens the page anew, so the scroll is not kept and p9 is back at
    // y 52.
    Router::shared()->back();
    Router::shared()->navigate(Router::pictures());
    ASSERT_TRUE(load());
    EXPECT_EQ(cardOf(photos.at(9))->mapToScene({}).y(), 52) << "opened anew: at its top";
}
