#include "AnimationClock.h"
#include "DesktopImageActionsViewModel.h"
#include "FeedTestKit.h"
#include "Library.h"
#include "PhotoCardViewModel.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <QSignalSpy>

namespace {

using Events = QList<QPair<QString, AnalyticsParams>>;

class DesktopImageActionsViewTest : public ::testing::Test
{
protected:
    // A card of photo "p1" (its picture already in the folder from an earlier set), hovered: the
    // bar shows.
    void setBefore()
    {
        ASSERT_TRUE(Library::defaultLibrary()->addPhoto(feedPhoto(QStringLiteral("p1"))));
        writeHalves(scope.inFolder(QStringLiteral("p1.heic")), {800, 600});
    }

    void load()
    {
        setBefore();
        PhotosManager *feed = scope.feed(QStringLiteral("list"));
        feed->photoModel()->replace({feedPhoto(QStringLiteral("p1"))});
        card = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("PhotoCardView"), {{QStringLiteral("feed"), QVariant::fromValue(feed)}, {QStringLiteral("photoId"), QStringLiteral("p1")}});
        ASSERT_TRUE(card) << ui.errors().toStdString();
        ui.hover(card);
        ui.grab(); // lays out what changed
        bar = find("DesktopImageActionsView");
        ASSERT_TRUE(bar);
    }
    PhotoCardViewModel *model() const { return card->property("card").value<PhotoCardViewModel *>(); }
    QQuickItem *find(const char *name) const { return ui.find(QString::fromLatin1(name)); }
    QString text(const char *name) const { return find(name)->property("text").toString(); }
    QRectF rect(const char *name) const
    {
        QQuickItem *item = find(name);
        return item->mapRectToItem(bar, QRectF(0, 0, item->width(), item->height()));
    }
    // Lets the set started from the card end: applied, then shown complete for 0.2 s.
    void finishSet()
    {
        ASSERT_TRUE(waitUntil([&] { return scope.engine->fractionCompleted() == 1.0; }, 60000));
        scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
        ASSERT_TRUE(waitUntil([&] { return !model()->isDownloading(); }));
    }

    FeedScope scope;
    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *card = nullptr;
    QQuickItem *bar = nullptr;
};

} // namespace

// Each label names what its tap does: with one picture for every screen the main button shows
// "display.2" and sets every screen, the extra row "desktopcomputer" and the main screen; with
// the setting off the icons, texts and screens swap. The setting itself never changes.
TEST_F(DesktopImageActionsViewTest, IconsTextsAndScreensFollowTheSetting)
{
    const struct
    {
        bool setting;
        const char *mainIcon;
        const char *otherIcon;
        const char *otherText;
        QStringList mainScreens;
        QStringList otherScreens;
    } cases[] = {
        {true, "display.2", "desktopcomputer", "Set for current desktop", {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}, {QStringLiteral("eDP-1")}},
        {false, "desktopcomputer", "display.2", "Set for multiple desktops", {QStringLiteral("eDP-1")}, {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        scope.prefs().setIsSetWallpaperForScreens(c.setting);
        scope.analytics.events.clear();
        ASSERT_NO_FATAL_FAILURE(load());
        EXPECT_EQ(find("mainIcon")->property("name").toString(), QString::fromUtf8(c.mainIcon));
        EXPECT_EQ(text("mainLabel"), QStringLiteral("Set as Desktop"));
        EXPECT_FALSE(find("extraRow")->isVisible());

        const qsizetype before = scope.desktop.calls().size();
        ui.click(find("mainButton"));
        EXPECT_TRUE(model()->isDownloading());
        EXPECT_FALSE(find("DesktopImageActionsView")) << "the card drops its bar while busy";
        ASSERT_NO_FATAL_FAILURE(finishSet());
        QStringList screens;
        for (qsizetype i = before; i < scope.desktop.calls().size(); ++i)
            screens << scope.desktop.calls().at(i).screen.id;
        EXPECT_EQ(screens, c.mainScreens);

        ui.leave();
        ui.hover(card);
        ui.grab(); // lays out what changed
        bar = find("DesktopImageActionsView");
        ASSERT_TRUE(bar);
        ui.click(find("chevron"));
        ui.grab(); // lays out what changed
        EXPECT_TRUE(find("extraRow")->isVisible());
        clock.advanceBy(1000); // unfolded
        ui.grab();
        EXPECT_EQ(find("otherIcon")->property("name").toString(), QString::fromUtf8(c.otherIcon));
        EXPECT_EQ(text("otherLabel"), QString::fromUtf8(c.otherText));

        const qsizetype middle = scope.desktop.calls().size();
        ui.click(find("extraRow"));
        ASSERT_NO_FATAL_FAILURE(finishSet());
        screens.clear();
        for (qsizetype i = middle; i < scope.desktop.calls().size(); ++i)
            screens << scope.desktop.calls().at(i).screen.id;
        EXPECT_EQ(screens, c.otherScreens);
        EXPECT_EQ(scope.prefs().isSetWallpaperForScreens(), c.setting);
        Events bars;
        for (const auto &e : scope.analytics.events) {
            if (e.first.startsWith(u"pick_photo") || e.first == u"toggle_photo_action")
                bars << e;
        }
        EXPECT_EQ(bars, (Events{{QStringLiteral("pick_photo"), {{QStringLiteral("photo_id"), QStringLiteral("p1")}}},
                                                  {QStringLiteral("toggle_photo_action"), {{QStringLiteral("photo_id"), QStringLiteral("p1")}}},
                                                  {QStringLiteral("pick_photo_from_ma"), {{QStringLiteral("photo_id"), QStringLiteral("p1")}}}}));
        ui.leave();
    }
}

// The chevron turns by 180 degrees as the extra row unfolds; the bar is at least 90 x 20, its
// main button as wide as the bar less the chevron (20) and the divider (1), the chevron at its
// right edge; unfolding a wider row widens the bar, folding it keeps the width.
TEST_F(DesktopImageActionsViewTest, ChevronAndWidths)
{
    ASSERT_NO_FATAL_FAILURE(load());
    const qreal folded = bar->width();
    EXPECT_GE(folded, 90);
    EXPECT_GE(bar->height(), 20);
    EXPECT_EQ(rect("mainButton").width(), folded - 21);
    EXPECT_EQ(rect("chevron"), QRectF(folded - 20, 0, 20, rect("chevron").height()));
    EXPECT_EQ(rect("chevron").height(), 26);

    QQuickItem *chevron = find("chevronIcon");
    ui.click(find("chevron"));
    ui.grab(); // lays out what changed
    clock.advanceBy(100);
    EXPECT_GT(chevron->rotation(), 0);
    EXPECT_LT(chevron->rotation(), 180);
    clock.advanceBy(1000);
    EXPECT_EQ(chevron->rotation(), 180);
    const qreal open = bar->width();
    EXPECT_GE(open, folded);
    EXPECT_GE(open + 0.5, rect("otherLabel").right() + 8); // the row is centred, whole points
    EXPECT_EQ(rect("chevron").right(), open);
    EXPECT_EQ(rect("mainButton").width(), open - 21);

    ui.grab(); // lays out the card around the unfolded bar
    ui.click(find("chevron"));

    ui.grab(); // lays out what changed
    clock.advanceBy(1000);
    EXPECT_EQ(chevron->rotation(), 0);
    EXPECT_EQ(bar->width(), open);
    EXPECT_FALSE(find("extraRow")->isVisible());
}

// The extra row unfolds and folds with the chevron's animation, and a wider row widens the bar
// in the same stride: half way the row is part open and the bar part wide, the chevron always
// at the bar's right edge and the main button filling the rest.
TEST_F(DesktopImageActionsViewTest, TheExtraRowUnfoldsAndTheBarWidensSmoothly)
{
    ASSERT_NO_FATAL_FAILURE(load());
    const qreal folded = bar->width(), foldedHeight = bar->height();
    ui.click(find("chevron"));
    ui.grab();
    clock.advanceBy(1000);
    ui.grab();
    const qreal open = bar->width(), openHeight = bar->height();
    ASSERT_GT(openHeight, foldedHeight);
    ui.click(find("chevron"));
    ui.grab();
    clock.advanceBy(1000);
    ui.grab();
    ASSERT_EQ(bar->height(), foldedHeight);
    ASSERT_FALSE(model()->isDownloading());

    // Unfold once more, watching the middle of the animation.
    ui.click(find("chevron"));
    ui.grab();
    clock.advanceBy(150);
    ui.grab();
    EXPECT_GT(bar->height(), foldedHeight);
    EXPECT_LT(bar->height(), openHeight);
    EXPECT_TRUE(find("extraRow")->isVisible());
    EXPECT_TRUE(find("extraRow")->clip());
    EXPECT_EQ(rect("chevron").right(), bar->width());
    EXPECT_EQ(rect("mainButton").width(), bar->width() - 21);
    clock.advanceBy(1000);
    ui.grab();
    EXPECT_EQ(bar->height(), openHeight);
    EXPECT_EQ(bar->width(), open);
    EXPECT_GE(open, folded);
}

// The dark hover fills of the main button, the chevron and the extra row stay inside the bar's
// rounded corners: under the pointer the fill darkens its button, and a corner of the bar looks
// as it does with the pointer elsewhere on the bar.
TEST_F(DesktopImageActionsViewTest, HoverFillsKeepTheRoundCorners)
{
    const struct
    {
        const char *hovered;
        bool open;            // the extra row unfolded first
        const char *elsewhere; // a part of the bar whose fill stays clear meanwhile
        QList<Qt::Corner> corners;
    } cases[] = {
        {"chevron", false, "mainButton", {Qt::TopRightCorner, Qt::BottomRightCorner}},
        {"mainButton", true, "chevron", {Qt::TopLeftCorner}},
        {"extraRow", true, "chevron", {Qt::BottomLeftCorner, Qt::BottomRightCorner}},
    };
    // On white, where any fill past the corners would show.
    const QByteArray onWhite = R"(
        import QtQuick
        import Orvane.Feed
        Rectangle {
            id: root
            required property PhotoCardViewModel cardModel
            width: 240; height: 100
            color: "white"
            DesktopImageActionsView { objectName: "DesktopImageActionsView"; x: 20; y: 20; card: root.cardModel }
        })";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hovered);
        PhotoCardViewModel cardModel;
        cardModel.setPhoto(feedPhoto(QStringLiteral("p1")));
        ASSERT_TRUE(ui.loadQml(onWhite, {{QStringLiteral("cardModel"), QVariant::fromValue(&cardModel)}})) << ui.errors().toStdString();
        bar = find("DesktopImageActionsView");
        if (c.open) {
            ui.click(find("chevron"));
            ui.grab();
            clock.advanceBy(1000);
            ui.grab();
        }
        const auto look = [&](const char *part) {
            ui.hover(find(part));
            return ui.grab(bar);
        };
        const QImage clear = look(c.elsewhere);
        const QImage dark = look(c.hovered);
        const QPoint inside(int(rect(c.hovered).center().x()), int(rect(c.hovered).top()) + 3); // above the label
        EXPECT_LT(qGray(dark.pixel(inside)), qGray(clear.pixel(inside)) - 20) << "the fill shows";
        for (const Qt::Corner corner : c.corners) {
            const QPoint at(corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner ? dark.width() - 1 : 0,
                            corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner ? dark.height() - 1 : 0);
            EXPECT_TRUE(Pixels::near(dark.pixelColor(at), clear.pixelColor(at), 4))
                << "corner " << corner << ": " << qtDebugText(dark.pixelColor(at)) << " beside " << qtDebugText(clear.pixelColor(at));
        }
        ui.leave();
        ASSERT_TRUE(ui.loadQml("import QtQuick\nItem {}\n")); // the bar goes before its card
    }
}

// A bar made again starts at its natural width, without animating up from nothing.
TEST_F(DesktopImageActionsViewTest, ANewBarTakesItsWidthAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_GE(bar->width(), 90) << "no animation clock step was needed";
}

// Whatever the engine answers, the card leaves its busy look: here a photo that cannot be set
// (its id names no file) is answered false at once, and the card hears of it after the call.
TEST_F(DesktopImageActionsViewTest, AFalseAnswerEndsTheBusyLookToo)
{
    PhotoCardViewModel card;
    card.setPhoto(feedPhoto(QStringLiteral("a/b")));
    QSignalSpy answers(&card, &PhotoCardViewModel::desktopImageSet);
    DesktopImageActionsViewModel actions;
    actions.setCard(&card);
    actions.setAsDesktop();
    EXPECT_TRUE(card.isDownloading());
    ASSERT_TRUE(waitUntil([&] { return !card.isDownloading(); }));
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.at(0).at(0), false);
}

// A tap always turns the busy look on; it never switches it off.
TEST_F(DesktopImageActionsViewTest, ATapTurnsTheBusyLookOn)
{
    setBefore();
    PhotoCardViewModel card;
    card.setPhoto(feedPhoto(QStringLiteral("p1")));
    card.setIsDownloading(true);
    DesktopImageActionsViewModel actions;
    actions.setCard(&card);
    actions.setWithOtherMode();
    EXPECT_TRUE(card.isDownloading());
    ASSERT_TRUE(waitUntil([&] { return scope.engine->fractionCompleted() == 1.0; }, 60000));
    scope.time.scheduler().advance(DesktopImageManager::finishDelayMs);
    EXPECT_TRUE(waitUntil([&] { return !card.isDownloading(); }));
}

// The bar's width: nothing before the first measurement; then its widest row, at least 90, and
// never narrower than it has been.
TEST(DesktopImageActionsViewModel, WidthRule)
{
    const struct
    {
        const char *step;
        qreal main, extra;
        bool toggle;
        qreal bar;
    } steps[] = {
        {"not measured", 0, 0, false, 0},
        {"short texts", 40, 60, false, 90},
        {"longer main text", 100, 60, false, 121},
        {"wider extra row unfolded", 100, 170, true, 170},
        {"folded again", 100, 170, true, 170},
        {"shorter texts", 40, 60, false, 170},
    };
    DesktopImageActionsViewModel model;
    for (const auto &s : steps) {
        model.setMainNaturalWidth(s.main);
        model.setExtraNaturalWidth(s.extra);
        if (s.toggle)
            model.toggleMoreActions();
        EXPECT_EQ(model.barWidth(), s.bar) << s.step;
        EXPECT_EQ(model.mainMinWidth(), s.bar > 0 ? s.bar - 21 : 0) << s.step;
    }
}
