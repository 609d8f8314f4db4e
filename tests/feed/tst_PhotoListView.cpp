#include "AnimationClock.h"
#include "FeedTestKit.h"
#include "FixtureData.h"
#include "PhotoListViewModel.h"
#include "Preferences.h"
#include "QtPrinters.h"
#include "RecordingExternalOpener.h"
#include "QuickHarness.h"
#include "ServiceAddress.h"

#include <QQuickItem>

namespace {

const QString photos = QString::fromLatin1(FixtureData::photosListId);
const QString empty = QStringLiteral("list-empty");

class PhotoListViewTest : public ::testing::Test
{
protected:
    PhotoListViewTest() { scope.setLists({photos + u":photos", empty + u":photos", u"web:web"_qs}); }

    // The page of `listId` in a 280 x 630 popover, its first appearance 0.05 s behind it.
    QQuickItem *load(const QString &listId, qreal height = 630)
    {
        page = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("PhotoListView"), {{QStringLiteral("listId"), listId}}, {280, height});
        EXPECT_TRUE(page) << ui.errors().toStdString();
        list = find("photoList");
        scope.time.scheduler().advance(PhotoListViewModel::fetchOnAppearDelayMs);
        return page;
    }
    // The delegate of a photo, while it exists.
    QQuickItem *entry(const QString &photoId) const
    {
        for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (child->property("photoId").toString() == photoId)
                return child;
        }
        return nullptr;
    }
    QQuickItem *find(const char *name) const { return ui.find(QString::fromLatin1(name)); }
    bool shows(const char *name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // The ids of the cards that exist (made while in view), top to bottom.
    QStringList cards() const
    {
        QList<QQuickItem *> items;
        for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (child->property("photoId").isValid())
                items << child;
        }
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList out;
        for (QQuickItem *i : items)
            out << i->property("photoId").toString();
        return out;
    }
    void scrollTo(qreal y)
    {
        list->setProperty("contentY", y);
        ui.grab(); // lays the list out: cards come and go
    }
    qreal contentY() const { return list->property("contentY").toReal(); }
    qreal bottom() const
    {
        return list->property("contentHeight").toReal() + list->property("originY").toReal() - list->height();
    }

    FeedScope scope;
    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *page = nullptr;
    QQuickItem *list = nullptr;
};

} // namespace

// A page whose list is current asks for its first page when it appears: the busy indicator,
// then the cards under the 94-point space for the header; the spinner button in the
// bottom-left corner.
TEST_F(PhotoListViewTest, LoadsAndShowsTheFirstPage)
{
    ASSERT_TRUE(load(photos));
    EXPECT_TRUE(shows("feedBusy"));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first")}));
    EXPECT_FALSE(shows("feedBusy"));
    EXPECT_FALSE(shows("serverBusy"));
    ui.grab();
    EXPECT_EQ(cards(), QStringList({QStringLiteral("photo-01"), QStringLiteral("photo-02"), QStringLiteral("photo-03"), QStringLiteral("photo-04")})); // in view
    QQuickItem *first = entry(QStringLiteral("photo-01"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mapRectToItem(page, QRectF(0, 0, first->width(), first->height())), QRectF(0, 94, 280, 160));
    QQuickItem *spinner = find("spinner");
    EXPECT_EQ(spinner->mapRectToItem(page, QRectF(0, 0, spinner->width(), spinner->height())),
              QRectF(8, 630 - 8 - 32, 32, 32));
    ui.save(ui.grab(), QStringLiteral("photo-list"));
}

// A page whose list is not current waits; it loads when its list becomes current.
TEST_F(PhotoListViewTest, ANotCurrentPageWaits)
{
    ASSERT_TRUE(load(empty));
    scope.time.scheduler().advance(1000);
    EXPECT_TRUE(scope.pageRequests().isEmpty());
    EXPECT_FALSE(shows("feedBusy"));
    EXPECT_FALSE(shows("serverBusy")); // never fetched: a blank page
    scope.lists->setCurrentListId(empty);
    EXPECT_TRUE(scope.feed(empty)->loading());
    ASSERT_TRUE(scope.settle(scope.feed(empty)));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first")}));
}

// A feed that fetched nothing shows the server-busy view ("server_busy" once per showing); its
// retry asks again, its contact link opens the site's feedback page.
TEST_F(PhotoListViewTest, ServerBusyView)
{
    scope.lists->setCurrentListId(empty);
    ASSERT_TRUE(load(empty));
    ASSERT_TRUE(scope.settle(scope.feed(empty)));
    ASSERT_TRUE(shows("serverBusy"));
    EXPECT_EQ(find("serverBusyRetry")->property("text").toString(), QStringLiteral("Sorry, the server is busy. Try again"));
    EXPECT_EQ(find("serverBusyContact")->property("text").toString(), QStringLiteral("Contact us"));
    ui.grab();
    EXPECT_EQ(scope.analytics.count(QStringLiteral("server_busy")), 1);

    scope.passThrottle();
    ui.click(find("serverBusyRetry"));
    EXPECT_TRUE(shows("feedBusy"));
    EXPECT_FALSE(shows("serverBusy"));
    ASSERT_TRUE(scope.settle(scope.feed(empty)));
    EXPECT_TRUE(shows("serverBusy"));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("server_busy")), 2);

    // Each showing of the popover over it reports it again.
    ui.window().hide();
    ui.window().show();
    EXPECT_EQ(scope.analytics.count(QStringLiteral("server_busy")), 3);

    RecordingExternalOpener browser;
    ui.click(find("serverBusyContact"));
    EXPECT_EQ(browser.opened, QList<QUrl>{ServiceAddress::siteLink(QStringLiteral("feedback"))});
    EXPECT_EQ(scope.analytics.names(), QStringList({QStringLiteral("server_busy"), QStringLiteral("server_busy_try_again_tap"), QStringLiteral("server_busy"),
                                                    QStringLiteral("server_busy"), QStringLiteral("open_contact_us_from_get_photos_err")}));
}

// Scrolling down: the anchor card (third from the end) asks for the next page as it comes into
// view, and the end marker when it does; each page is asked for once.
TEST_F(PhotoListViewTest, TheAnchorCardAndTheEndMarkerAskOnce)
{
    ASSERT_TRUE(load(photos));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    scope.passThrottle();
    // Page one: 5 cards, the anchor photo-03 was in view when the page came (within the feed's
    // second: refused). The end marker comes into view at the bottom.
    scrollTo(bottom());
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first"), QStringLiteral("after-5")}));
    EXPECT_EQ(scope.feed(photos)->anchor(), std::optional<QString>(QStringLiteral("photo-08")));

    scope.passThrottle();
    scrollTo(94 + 7 * 160 - 630 + 10); // the top of photo-08 comes into view
    EXPECT_TRUE(cards().contains(QStringLiteral("photo-08")));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first"), QStringLiteral("after-5"), QStringLiteral("after-10")}));

    for (qreal y = contentY(); y <= bottom(); y += 100)
        scrollTo(y);
    scrollTo(bottom());
    scope.passThrottle();
    scrollTo(bottom() - 300);
    scrollTo(bottom());
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    EXPECT_EQ(scope.pageRequests(), QStringList({QStringLiteral("first"), QStringLiteral("after-5"), QStringLiteral("after-10")}));
    EXPECT_EQ(scope.feed(photos)->photos().size(), 12);
}

// A refresh (the spinner button, or the current tab) brings the page back to its top.
TEST_F(PhotoListViewTest, RefreshScrollsBackToTheTop)
{
    ASSERT_TRUE(load(photos));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    const qreal top = contentY();
    scrollTo(top + 300);
    scope.passThrottle();
    ui.click(find("spinner"));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("freshen_photos")), 1);
    clock.advanceBy(100);
    EXPECT_LT(contentY(), top + 300);
    EXPECT_GT(contentY(), top);
    clock.advanceBy(1000);
    EXPECT_EQ(contentY(), top);
    ASSERT_TRUE(scope.settle(scope.feed(photos)));

    scrollTo(top + 200);
    scope.passThrottle();
    scope.feed(photos)->setLastRefreshAt(Clock::shared()->now()); // the current tab, tapped
    clock.advanceBy(1000);
    EXPECT_EQ(contentY(), top);
}

// Entries of type "web" and "webapp" take a web card; every other entry a photo card.
TEST_F(PhotoListViewTest, WebEntriesTakeWebCards)
{
    QList<PhotoPtr> entries;
    for (const QString &type : {u"web"_qs, u"photo"_qs, u"webapp"_qs, QString()}) {
        PhotoPtr p = feedPhoto(u"e" + QString::number(entries.size()));
        p->setType(type);
        entries << p;
    }
    scope.feed(photos)->photoModel()->replace(entries);
    emit scope.feed(photos)->photosChanged();
    ASSERT_TRUE(load(photos, 94 + 4 * 160));
    ui.grab();
    QStringList kinds;
    for (const QString &id : cards())
        kinds << (ui.find(entry(id), QStringLiteral("WebCardView")) ? QStringLiteral("web") : ui.find(entry(id), QStringLiteral("imageLayer")) ? QStringLiteral("photo") : QStringLiteral("?"));
    EXPECT_EQ(kinds, QStringList({QStringLiteral("web"), QStringLiteral("photo"), QStringLiteral("web"), QStringLiteral("photo")}));
}

// The popover lets its content go while closed and makes it again: the new page shows what the
// last one showed. The filter the user chose, the place the feed was scrolled to, and a spinner
// at rest over an idle feed (a new one used to spin until the next load, and a page over a feed
// with photos asks for none).
TEST_F(PhotoListViewTest, APageMadeAgainShowsWhatTheLastOneShowed)
{
    ASSERT_TRUE(load(photos));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    scope.passThrottle();
    QObject *filters = find("PhotoFiltersView")->property("viewModel").value<QObject *>();
    QMetaObject::invokeMethod(filters, "toggleFilter", Q_ARG(QString, QStringLiteral("orien")));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    clock.advanceBy(1000);
    scrollTo(bottom()); // the filtered page is short: its last card
    const qreal offset = contentY() - list->property("originY").toReal();
    ASSERT_GT(offset, 94);
    const QStringList shown = cards();
    const qsizetype requests = scope.pageRequests().size();
    const QVariantMap chosen{{QStringLiteral("orien"), QStringLiteral("po")}};
    ASSERT_EQ(scope.feed(photos)->filters(), chosen);

    ASSERT_TRUE(load(photos)); // the content let go and made again
    ui.grab();
    EXPECT_EQ(contentY() - list->property("originY").toReal(), offset);
    EXPECT_EQ(cards(), shown);
    QObject *madeAgain = find("PhotoFiltersView")->property("viewModel").value<QObject *>();
    EXPECT_EQ(madeAgain->property("filters").toMap(), chosen);
    QQuickItem *control = find("PhotoFiltersView");
    clock.advanceBy(1000);
    EXPECT_EQ(QSizeF(control->width(), control->height()), QSizeF(26, 60)) << "one mini chip under the ellipsis";
    EXPECT_TRUE(find("mini-orien") && find("mini-orien")->isVisible());
    EXPECT_EQ(find("animation")->property("loops").toInt(), 1) << "the spinner rests over an idle feed";
    EXPECT_EQ(scope.pageRequests().size(), requests);

    // The next choice adds to the filter shown, as it would have in the old control.
    scope.passThrottle();
    QMetaObject::invokeMethod(madeAgain, "toggleFilter", Q_ARG(QString, QStringLiteral("bri")));
    EXPECT_EQ(scope.feed(photos)->filters(),
              QVariantMap({{QStringLiteral("orien"), QStringLiteral("po")}, {QStringLiteral("bri"), QStringLiteral("dark")}}));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));

    // A refresh while no page exists sends the next page to the top, as it did the last one.
    clock.advanceBy(1000);
    scrollTo(contentY() + 200);
    ui.load(QStringLiteral("QtQuick"), QStringLiteral("Item")); // no page
    scope.passThrottle();
    scope.feed(photos)->setLastRefreshAt(Clock::shared()->now());
    ASSERT_TRUE(load(photos));
    ui.grab();
    EXPECT_EQ(contentY(), list->property("originY").toReal());
    EXPECT_EQ(cards().value(0), scope.feed(photos)->photos().value(0)->id());
}

// A page made over a feed that already has its photos (a restart: the popover's first showing
// asks for the current list's first page, which can come before the page is laid out) opens at
// its top, the first card right under the header band.
TEST_F(PhotoListViewTest, APageOverAFeedWithPhotosOpensAtItsTop)
{
    scope.feed(photos)->fetch(false);
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    ASSERT_TRUE(load(photos));
    ui.grab();
    EXPECT_EQ(scope.pageRequests(), QStringList{QStringLiteral("first")});
    QQuickItem *first = entry(QStringLiteral("photo-01"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mapRectToItem(page, QRectF(0, 0, first->width(), first->height())), QRectF(0, 94, 280, 160));
}

// The way back to the top ends at the top of the header as it is when it ends: the strip coming
// while it plays, or a list not yet laid out when it starts, does not leave the list lower.
TEST_F(PhotoListViewTest, RefreshEndsAtTheTopWhateverTheHeaderBecomes)
{
    ASSERT_TRUE(load(photos));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    ui.grab();
    scrollTo(contentY() + 300);
    scope.passThrottle();
    scope.feed(photos)->setLastRefreshAt(Clock::shared()->now());
    clock.advanceBy(100);
    const qreal originBefore = list->property("originY").toReal();
    Preferences::shared()->setIsRandomWallpaper(true); // the strip comes into the header
    ui.grab();
    ASSERT_LT(list->property("originY").toReal(), originBefore);
    clock.advanceBy(1000);
    ui.grab();
    EXPECT_EQ(contentY(), list->property("originY").toReal());
    // At rest at its top, it stays there as the strip goes and comes.
    for (const bool strip : {false, true}) {
        Preferences::shared()->setIsRandomWallpaper(strip);
        ui.grab();
        clock.advanceBy(1000);
        EXPECT_EQ(contentY(), list->property("originY").toReal()) << strip;
    }

    // Made again while the stamp is new: asked to the top before its header has its height.
    ui.load(QStringLiteral("QtQuick"), QStringLiteral("Item")); // no page
    scope.passThrottle();
    page = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("PhotoListView"), {{QStringLiteral("listId"), photos}}, {280, 630});
    ASSERT_TRUE(page);
    list = find("photoList");
    scope.feed(photos)->setLastRefreshAt(Clock::shared()->now());
    ui.grab();
    clock.advanceBy(1000);
    ui.grab();
    EXPECT_EQ(contentY(), list->property("originY").toReal());
}

namespace {

// The ids of the cards the strip shows, top to bottom.
QStringList stripCards(QQuickItem *page)
{
    QStringList ids;
    QQuickItem *loader = QuickHarness::find(page, QStringLiteral("ExpandListView"));
    QQuickItem *strip = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    if (!strip)
        return ids;
    // The cards stand in one column inside the strip's folding area.
    QQuickItem *area = QuickHarness::find(strip, QStringLiteral("cards"));
    if (!area || area->childItems().isEmpty())
        return ids;
    QList<QQuickItem *> cards;
    for (QQuickItem *child : area->childItems().constFirst()->childItems()) {
        if (child->property("photoId").isValid())
            cards << child;
    }
    std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    for (QQuickItem *card : cards)
        ids << card->property("photoId").toString();
    return ids;
}

} // namespace

// A new auto-changing set applied while the strip is on screen shows at once: its first card and
// the chevron, and all of its cards when unfolded. Made again, the page shows the strip as it was.
TEST_F(PhotoListViewTest, TheStripShowsASetAppliedWhileItIsOnScreen)
{
    scope.prefs().setIsSetWallpaperForScreens(false); // one photo per screen: two
    scope.prefs().setIsRandomWallpaper(true);
    ASSERT_TRUE(load(photos));
    ASSERT_TRUE(scope.settle(scope.feed(photos)));
    ui.grab();
    ASSERT_TRUE(stripCards(page).isEmpty());

    scope.prefs().setLastRandomSetAt(0);
    scope.engine->refresh();
    ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }, 60000));
    const QStringList set = scope.engine->latestRandomPhotoIds();
    ASSERT_EQ(set.size(), 2);
    clock.advanceBy(1000); // the chevron fades in
    ui.grab();
    EXPECT_EQ(stripCards(page), set.mid(0, 1));
    EXPECT_TRUE(shows("chevron"));

    ui.click(find("chevron"));
    clock.advanceBy(1000);
    ui.grab();
    EXPECT_EQ(stripCards(page), set);

    ASSERT_TRUE(load(photos)); // the content let go and made again
    ui.grab();
    EXPECT_EQ(stripCards(page), set) << "still unfolded";
}
