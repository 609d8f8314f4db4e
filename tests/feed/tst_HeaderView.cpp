#include "AnimationClock.h"
#include "FeedTestKit.h"
#include "QmlContent.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingUpdateController.h"
#include "Router.h"
#include "Theme.h"
#include "UpdaterManager.h"

#include <QQuickItem>
#include <QWheelEvent>

namespace {

QRectF rectIn(QQuickItem *item, QQuickItem *root)
{
    return item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
}

class HeaderViewTest : public ::testing::Test
{
protected:
    HeaderViewTest() { Shared<Router>::reset(); }
    ~HeaderViewTest() override { Shared<Router>::reset(); }

    QQuickItem *load(bool updateAvailable = false)
    {
        root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("HeaderView"), {{QStringLiteral("isUpdateAvailable"), updateAvailable}});
        EXPECT_TRUE(root) << ui.errors().toStdString();
        clock.advanceBy(1000);
        return root;
    }
    QQuickItem *item(const QString &name) { return ui.find(name); }
    QRectF rect(const QString &name) { return rectIn(item(name), root); }

    FeedScope scope;
    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *root = nullptr;
};

} // namespace

TEST_F(HeaderViewTest, TheBandItsButtonsAndTheUpdateDot)
{
    scope.setLists({QStringLiteral("a:photos"), QStringLiteral("b:web")});
    ASSERT_TRUE(load(true));
    EXPECT_EQ(QSizeF(root->width(), root->height()), QSizeF(280, 94));
    EXPECT_EQ(rect(QStringLiteral("headerBackground")), QRectF(0, 0, 280, 94));

    // At the right-hand end of their row, each followed by 15 points and the default spacing.
    const QRectF pictures = rect(QStringLiteral("picturesButton")), settings = rect(QStringLiteral("settingsButton"));
    EXPECT_EQ(pictures.size(), QSizeF(16, 16));
    EXPECT_EQ(settings.size(), QSizeF(16, 16));
    EXPECT_EQ(settings.left() - pictures.right(), 8 + 15 + 8);
    EXPECT_EQ(280 - settings.right(), 8 + 15);
    EXPECT_LT(settings.bottom(), rect(QStringLiteral("tab:a")).top()); // above the tabs

    // The dot: 8 x 8, centred on the gear's top right corner (x 15, y 0 of its frame).
    QQuickItem *dot = item(QStringLiteral("updateDot"));
    EXPECT_TRUE(dot->isVisible());
    EXPECT_EQ(rect(QStringLiteral("updateDot")), QRectF(settings.left() + 15 - 4, settings.top() - 4, 8, 8));
    const QImage shot = ui.grab(root);
    EXPECT_TRUE(Pixels::near(shot.pixelColor((settings.topLeft() + QPointF(15, 0)).toPoint()), Theme::red(), 24));
    root->setProperty("isUpdateAvailable", false);
    EXPECT_FALSE(dot->isVisible());
}

// The tabs stand evenly spread inside the band's 16-point margins: the same free space before the
// first, between two, and after the last; the current one carries the 16 x 2 bar 10 points under
// its centre.
TEST_F(HeaderViewTest, TabsSpreadEvenlyWithTheBarUnderTheCurrentOne)
{
    scope.setLists({QStringLiteral("a:photos"), QStringLiteral("bbbb:web"), QStringLiteral("c:photos")});
    ASSERT_TRUE(load());
    const QRectF a = rect(QStringLiteral("tab:a")), b = rect(QStringLiteral("tab:bbbb")), c = rect(QStringLiteral("tab:c"));
    EXPECT_GT(b.width(), a.width());
    const qreal before = a.left() - 16, between1 = b.left() - a.right(), between2 = c.left() - b.right(),
                after = 280 - 16 - c.right();
    for (qreal space : {between1, between2, after})
        EXPECT_NEAR(space, before, 1.0) << before << " " << between1 << " " << between2 << " " << after;
    EXPECT_GT(before, 0);
    EXPECT_NEAR(c.bottom(), 94, 0.5); // the strip sits at the bottom of the band

    const QRectF bar = rect(QStringLiteral("tabBar"));
    EXPECT_EQ(bar.size(), QSizeF(16, 2));
    EXPECT_EQ(bar.center(), a.center() + QPointF(0, 10));
}

// Another tab makes its list current (the bar slides there in 0.2 s); the current tab stamps its
// feed's refresh time instead, a web list's feed included. Each tap logs "list_change".
TEST_F(HeaderViewTest, TabsSelectOrRefreshTheirList)
{
    scope.setLists({QStringLiteral("a:photos"), QStringLiteral("b:web")});
    ASSERT_TRUE(load());
    const QRectF a = rect(QStringLiteral("tab:a")), b = rect(QStringLiteral("tab:b"));

    ui.click(item(QStringLiteral("tab:b")));
    EXPECT_EQ(scope.lists->currentListId(), QStringLiteral("b"));
    clock.advanceBy(100);
    const qreal halfway = rect(QStringLiteral("tabBar")).center().x();
    EXPECT_GT(halfway, a.center().x());
    EXPECT_LT(halfway, b.center().x());
    clock.advanceBy(150);
    EXPECT_EQ(rect(QStringLiteral("tabBar")).center(), b.center() + QPointF(0, 10));
    EXPECT_FALSE(PhotosManagers::shared()->managers().contains(QStringLiteral("b")));

    scope.time.scheduler().advance(5000);
    ui.click(item(QStringLiteral("tab:b")));
    EXPECT_EQ(scope.lists->currentListId(), QStringLiteral("b"));
    ASSERT_TRUE(PhotosManagers::shared()->managers().contains(QStringLiteral("b")));
    EXPECT_EQ(scope.feed(QStringLiteral("b"))->lastRefreshAt(), Clock::shared()->now());

    const QList<QPair<QString, AnalyticsParams>> expected{{QStringLiteral("list_change"), {{QStringLiteral("list_id"), QStringLiteral("b")}}},
                                                          {QStringLiteral("list_change"), {{QStringLiteral("list_id"), QStringLiteral("b")}}}};
    EXPECT_EQ(scope.analytics.events, expected);
}

// Tabs whose names do not fit in the band scroll sideways inside it: nothing is drawn past the
// band, the current tab is brought into view whenever it changes, and every tab can be reached.
TEST_F(HeaderViewTest, TabsThatDoNotFitScrollAndStayReachable)
{
    const QStringList ids{QStringLiteral("landscapes-and-mountains"), QStringLiteral("architecture"), QStringLiteral("black-and-white"), QStringLiteral("portraits"), QStringLiteral("last-one")};
    QStringList entries;
    for (const QString &id : ids)
        entries << id + u":photos";
    scope.setLists(entries);
    ASSERT_TRUE(load());
    QQuickItem *scroller = item(QStringLiteral("tabScroller"));
    ASSERT_TRUE(scroller);
    EXPECT_TRUE(scroller->clip());
    EXPECT_GT(scroller->property("contentWidth").toReal(), 280);
    const auto inBand = [&](const QString &id) {
        const QRectF r = rect(u"tab:" + id);
        return r.left() >= -0.5 && r.right() <= 280.5;
    };
    EXPECT_TRUE(inBand(ids.first()));
    EXPECT_FALSE(inBand(ids.last()));

    for (const QString &id : {ids.last(), ids.at(2), ids.first(), ids.last()}) {
        SCOPED_TRACE(id.toStdString());
        scope.lists->setCurrentListId(id);
        clock.advanceBy(300);
        EXPECT_TRUE(inBand(id));
        ui.click(item(u"tab:" + id)); // a tap on it lands on it
        EXPECT_EQ(scope.lists->currentListId(), id);
        EXPECT_EQ(rect(QStringLiteral("tabBar")).center().x(), rect(u"tab:" + id).center().x());
    }

    // The mouse wheel scrolls the strip sideways, within its ends.
    scope.lists->setCurrentListId(ids.first());
    clock.advanceBy(300);
    ASSERT_EQ(scroller->property("contentX").toReal(), 0);
    const QPointF at = scroller->mapToScene(QPointF(140, scroller->height() / 2));
    const auto wheel = [&](int dy) {
        QWheelEvent event(at, at, QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&ui.window(), &event);
    };
    wheel(-120);
    const qreal scrolled = scroller->property("contentX").toReal();
    EXPECT_GT(scrolled, 0);
    for (int i = 0; i < 50; ++i)
        wheel(-120);
    EXPECT_EQ(scroller->property("contentX").toReal(), scroller->property("contentWidth").toReal() - scroller->width());
    EXPECT_TRUE(inBand(ids.last()));
    for (int i = 0; i < 50; ++i)
        wheel(120);
    EXPECT_EQ(scroller->property("contentX").toReal(), 0);

    // Scrolled by hand to either end, the end tab is whole inside the band.
    scroller->setProperty("contentX", 0);
    EXPECT_TRUE(inBand(ids.first()));
    scroller->setProperty("contentX", scroller->property("contentWidth").toReal() - scroller->width());
    EXPECT_TRUE(inBand(ids.last()));
}

// A few short tabs fit: nothing scrolls.
TEST_F(HeaderViewTest, TabsThatFitDoNotScroll)
{
    scope.setLists({QStringLiteral("a:photos"), QStringLiteral("b:web")});
    ASSERT_TRUE(load());
    EXPECT_FALSE(item(QStringLiteral("tabScroller"))->property("interactive").toBool());
    EXPECT_EQ(item(QStringLiteral("tabScroller"))->property("contentWidth").toReal(), item(QStringLiteral("tabScroller"))->width());
}

TEST_F(HeaderViewTest, ButtonsOpenTheirPagesAndLog)
{
    ASSERT_TRUE(load());
    ui.click(item(QStringLiteral("picturesButton")));
    EXPECT_EQ(Router::shared()->current(), QStringLiteral("Pictures"));
    ui.click(item(QStringLiteral("settingsButton")));
    EXPECT_EQ(Router::shared()->current(), QStringLiteral("Preferences"));
    EXPECT_EQ(Router::shared()->history(), QStringList({QStringLiteral("Pictures"), QStringLiteral("Preferences")}));
    EXPECT_EQ(scope.analytics.names(), QStringList({QStringLiteral("open_pictures"), QStringLiteral("toggle_settings")}));
}

// The popover's content, as the shell loads it, shows the updater's flag.
TEST(HeaderView, ThePopoverFollowsTheUpdater)
{
    FeedScope scope;
    UpdaterManager updater(std::make_unique<RecordingUpdateController>());
    Shared<UpdaterManager>::replace(&updater);
    const std::shared_ptr<void> restore(nullptr, [](void *) { Shared<UpdaterManager>::reset(); });
    {
        QuickHarness ui;
        QQuickItem *root = ui.loadQml(QmlContent::popover);
        ASSERT_TRUE(root) << ui.errors().toStdString();
        EXPECT_EQ(QSizeF(root->width(), root->height()), QSizeF(280, 630));
        QQuickItem *dot = ui.find(QStringLiteral("updateDot"));
        ASSERT_TRUE(dot);
        EXPECT_FALSE(dot->isVisible());
        updater.setIsUpdateAvailable(true);
        EXPECT_TRUE(dot->isVisible());
        EXPECT_EQ(rectIn(ui.find(QStringLiteral("HeaderView")), root), QRectF(0, 0, 280, 94));
    }
}
