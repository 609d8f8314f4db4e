// test-options: timeout=300
#include "PagesTestScope.h"

#include "AnimationClock.h"
#include "FixtureData.h"
#include "Library.h"
#include "PhotoCardViewModel.h"
#include "PhotoListViewModel.h"
#include "PhotosManagers.h"
#include "PopoverWindow.h"
#include "QmlContent.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "RecordingUpdateController.h"
#include "Router.h"
#include "UpdaterManager.h"

#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString photos = QString::fromLatin1(FixtureData::photosListId);
const QString other = QStringLiteral("list-other");
const QString photoOne = QStringLiteral("photo-01");

// The popover as the shell makes it, over everything its pages talk to: the content is made when
// it shows and let go by its own timer once it has stayed closed long enough.
class PopoverScope : public PagesTestScope
{
public:
    PopoverScope()
    {
        Shared<Router>::reset();
        Shared<PhotosManagers>::reset();
        Shared<UpdaterManager>::replace(&updater);
        prefs().setDeviceId(QStringLiteral("device-1"));
        lists->applyFetchedLists(QList<ListPtr>{LIST::make(photos, QStringLiteral("Photos"), QStringLiteral("photos"), QString(), 1),
                                  LIST::make(other, QStringLiteral("Other"), QStringLiteral("photos"), QString(), 2)});
    }
    ~PopoverScope()
    {
        popover.reset();
        Shared<UpdaterManager>::reset();
        Shared<PhotosManagers>::reset();
        Shared<Router>::reset();
        Dispatch::waitForWorkers();
        QCoreApplication::processEvents();
    }

    void show()
    {
        popover->showAt({0, 0});
        time.scheduler().advance(PhotoListViewModel::fetchOnAppearDelayMs);
        settle();
    }
    // Closed for as long as the popover keeps its content, and shown again.
    bool releaseAndShow()
    {
        popover->dismiss(PopoverWindow::CloseReason::Forced);
        time.scheduler().advance(PopoverWindow::releaseContentAfterMs);
        if (popover->hasContent())
            return false;
        show();
        return popover->hasContent();
    }
    // Lets the feed's answers arrive, the animations end and the lists lay out.
    void settle()
    {
        waitUntil([&] {
            time.scheduler().runDue();
            PhotosManager *feed = PhotosManagers::shared()->manager(photos);
            return !feed->loading();
        });
        clock.advanceBy(1000);
        popover->grabWindow();
    }

    QQuickItem *find(const QString &name) const { return QuickHarness::find(popover->rootObject(), name); }
    void click(QQuickItem *item)
    {
        QTest::mouseClick(popover.get(), Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
        settle();
    }
    QQuickItem *feedList() const { return QuickHarness::find(find(u"page:" + photos), QStringLiteral("photoList")); }
    // The feed card of a photo that exists (in view), in the feed's list or in the strip.
    QQuickItem *feedCard(const QString &photoId) const
    {
        std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *item) -> QQuickItem * {
            if (item->property("photoId").toString() == photoId && item->property("card").value<PhotoCardViewModel *>())
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = search(child))
                    return found;
            }
            return nullptr;
        };
        return search(find(u"page:" + photos));
    }
    // The ids of the cards the strip shows, top to bottom; with the chevron's look.
    QString strip() const
    {
        QQuickItem *loader = QuickHarness::find(find(u"page:" + photos), QStringLiteral("ExpandListView"));
        QQuickItem *view = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
        if (!view)
            return QStringLiteral("no strip");
        QList<QQuickItem *> cards;
        for (QQuickItem *child : view->childItems()) {
            if (child->property("photoId").isValid() && child->isVisible())
                cards << child;
        }
        std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList ids;
        for (QQuickItem *card : cards)
            ids << card->property("photoId").toString();
        QQuickItem *chevron = QuickHarness::find(view, QStringLiteral("chevron"));
        if (!chevron || !chevron->isVisible())
            return ids.join(u' ');
        // The way the symbol points on screen: its own turn and that of everything it lies in.
        qreal turn = 0;
        for (QQuickItem *item = QuickHarness::find(chevron, QStringLiteral("chevronSymbol")); item && item != view;
             item = item->parentItem())
            turn += item->rotation();
        return ids.join(u' ') + QStringLiteral(" chevron %1").arg(turn);
    }
    static QString offset(QQuickItem *list)
    {
        if (!list)
            return QStringLiteral("no list");
        return QString::number(list->property("contentY").toReal() - list->property("originY").toReal());
    }
    // Each settings section open or folded, and how far the page is scrolled.
    QString settings() const
    {
        QStringList out;
        for (const char *section : {"PictureBarPreferencesView", "AutoChangingPreferencesView", "StoragePreferencesView",
                                    "GeneralPreferencesView", "LanguagePreferencesView"}) {
            QQuickItem *area = QuickHarness::find(find(QString::fromLatin1(section)), QStringLiteral("contentArea"));
            out << QString::fromLatin1(section) + (area && area->height() > 0 ? u" open"_qs : u" folded"_qs);
        }
        out << u"scrolled "_qs + QString::number(find(QStringLiteral("scroller"))->property("contentY").toReal());
        return out.join(u", ");
    }
    QString busy(const QString &photoId) const
    {
        QQuickItem *card = feedCard(photoId);
        if (!card)
            return QStringLiteral("no card");
        QQuickItem *progress = QuickHarness::find(card, QStringLiteral("progress"));
        return QStringLiteral("downloading %1, progress %2")
            .arg(card->property("card").value<PhotoCardViewModel *>()->isDownloading())
            .arg(progress && progress->isVisible());
    }
    // Holds the set's reaction, each of its attempts, until released: the set outlasts the wait
    // before the release.
    void holdTheSet(const QString &photoId)
    {
        service.script(QStringLiteral("CreateReaction"), FixtureFault::hold(), 3);
        feedCard(photoId)->property("card").value<PhotoCardViewModel *>()->setDesktopImage(QVariant());
        waitUntil([&] {
            time.scheduler().runDue();
            return service.heldCount() == 1;
        }, 60000);
    }
    void endTheSet()
    {
        service.clearScripts();
        service.release();
        waitUntil([&] {
            time.scheduler().advance(DesktopImageManager::finishDelayMs);
            return busy(photoOne) == u"downloading 0, progress 0";
        }, 60000);
    }

    RecordingAnalytics analytics;
    UpdaterManager updater{std::make_unique<RecordingUpdateController>()};
    QuickHarness ui; // the engine, with our modules and texts
    std::unique_ptr<PopoverWindow> popover = std::make_unique<PopoverWindow>(&ui.engine());
    AnimationClock clock;
};

} // namespace

// What the user set or sees in the popover comes back the same when its content, let go after
// the popover stayed closed, is made again: each row puts one view in a state the fresh content
// does not show, lets the content go, and compares.
TEST(PopoverContentRelease, EveryViewComesBackAsItWas)
{
    const struct
    {
        const char *label;
        std::function<void(PopoverScope &)> arrange; // before the first showing
        std::function<void(PopoverScope &)> act;
        std::function<QString(PopoverScope &)> observe;
        std::function<void(PopoverScope &)> end;
    } rows[] = {
        {"feed scrolled", nullptr,
         [](PopoverScope &s) {
             QQuickItem *list = s.feedList();
             list->setProperty("contentY", list->property("originY").toReal() + 120);
             s.settle();
         },
         [](PopoverScope &s) { return PopoverScope::offset(s.feedList()); }, nullptr},
        {"chosen tab", nullptr, [](PopoverScope &s) {
             s.lists->setCurrentListId(other);
             s.settle();
         },
         [](PopoverScope &s) -> QString {
             return s.lists->currentListId() + u' ' + QString::number(s.find(u"page:" + other)->isVisible());
         },
         nullptr},
        {"strip unfolded",
         [](PopoverScope &s) {
             s.prefs().setIsSetWallpaperForScreens(false); // one photo per screen: two
             runRandomChange(s);
         },
         [](PopoverScope &s) {
             s.popover->grabWindow();
             QQuickItem *loader = QuickHarness::find(s.find(u"page:" + photos), QStringLiteral("ExpandListView"));
             s.click(QuickHarness::find(loader, QStringLiteral("chevron")));
         },
         [](PopoverScope &s) { return s.strip(); }, nullptr},
        {"feed card busy", nullptr,
         [](PopoverScope &s) { s.holdTheSet(photoOne); },
         [](PopoverScope &s) { return s.busy(photoOne); },
         [](PopoverScope &s) { s.endTheSet(); }},
        {"library scrolled",
         [](PopoverScope &) {
             for (int i = 0; i < 10; ++i) {
                 Library::defaultLibrary()->addPhoto(Photo::make({.id = QStringLiteral("p%1").arg(i), .type = QString(),
                                                                 .color = QStringLiteral("#406080"), .width = 1920,
                                                                 .height = 1080}));
             }
             Router::shared()->navigate(Router::pictures());
         },
         [](PopoverScope &s) {
             QQuickItem *list = QuickHarness::find(s.find(QStringLiteral("PicturesView")), QStringLiteral("list"));
             list->setProperty("contentY", list->property("originY").toReal() + 500);
             s.settle();
         },
         [](PopoverScope &s) {
             return PopoverScope::offset(QuickHarness::find(s.find(QStringLiteral("PicturesView")), QStringLiteral("list")));
         },
         nullptr},
        {"settings folded and scrolled",
         [](PopoverScope &s) {
             s.prefs().setIsMakeTheNotchDisappear(false);
             s.prefs().setIsRandomWallpaper(true);
             Router::shared()->navigate(Router::preferences());
         },
         [](PopoverScope &s) {
             for (const char *section : {"PictureBarPreferencesView", "AutoChangingPreferencesView"})
                 s.click(QuickHarness::find(s.find(QString::fromLatin1(section)), QStringLiteral("chevron")));
             s.find(QStringLiteral("scroller"))->setProperty("contentY", 40);
             s.settle();
         },
         [](PopoverScope &s) { return s.settings(); }, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        PopoverScope s;
        if (row.arrange)
            row.arrange(s);
        s.show();
        const QString fresh = row.observe(s);
        row.act(s);
        const QString set = row.observe(s);
        ASSERT_NE(set, fresh) << "the row changes nothing the view shows: " << set.toStdString();

        ASSERT_TRUE(s.releaseAndShow());
        EXPECT_EQ(row.observe(s), set) << "fresh: " << fresh.toStdString();
        if (row.end)
            row.end(s);
    }
}
