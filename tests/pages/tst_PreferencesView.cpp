// test-options: xvfb
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "Router.h"
#include "ServiceAddress.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class PreferencesViewTest : public ::testing::Test
{
protected:
    // Resetting the shared Router before and after each test keeps a page navigated to in one test
    // from changing how the next starts.
    void SetUp() override { Shared<Router>::reset(); }
    void TearDown() override { Shared<Router>::reset(); }

    // Each call makes a new page, so tests call it again to model the page being made anew. EXPECT
    // is used rather than ASSERT because ASSERT needs a void function.
    QQuickItem *load()
    {
        QQuickItem *page = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("PreferencesView"), {},
                                   QSizeF(280, 630));
        EXPECT_TRUE(page) << ui.errors().toStdString();
        return page;
    }
    QQuickItem *find(const char *name) { return ui.find(QString::fromLatin1(name)); }
    // A section counts as open when its contentArea has a height above zero; a folded card shrinks
    // it to 0.
    bool isOpen(const char *section)
    {
        return QuickHarness::find(find(section), QStringLiteral("contentArea"))->height() > 0;
    }

    PagesTestScope scope;
    QuickHarness ui;
};

} // namespace

TEST_F(PreferencesViewTest, ShowsEverySectionAndKeepsAScreenshot)
{
    // The notch setting is on so the picture-bar card is unfolded in the saved grab.
    scope.prefs().setIsMakeTheNotchDisappear(true);
    QQuickItem *page = load();
    ASSERT_TRUE(page);
    for (const char *name : {"PreferencesHeaderView", "PictureBarPreferencesView", "AutoChangingPreferencesView",
                             "StoragePreferencesView", "GeneralPreferencesView", "LanguagePreferencesView", "quit",
                             "aboutUs", "back", "footer"}) {
        QQuickItem *item = find(name);
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->isVisible()) << name;
    }
    // The grab of the whole page is kept under the name "settings-page".
    ui.save(ui.grab(page), QStringLiteral("settings-page"));
}

TEST_F(PreferencesViewTest, TheFoldingCardsOpenAsTheirSettingsStand)
{
    // All four combinations show that each card's fold follows only its own setting.
    const struct { bool notch, random; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto &c : cases) {
        scope.prefs().setIsMakeTheNotchDisappear(c.notch);
        scope.prefs().setIsRandomWallpaper(c.random);
        ASSERT_TRUE(load());
        EXPECT_EQ(isOpen("PictureBarPreferencesView"), c.notch);
        EXPECT_EQ(isOpen("AutoChangingPreferencesView"), c.random);
    }
}

TEST_F(PreferencesViewTest, TheBackButtonOverTheHeaderLeavesThePage)
{
    Router::shared()->navigate(Router::preferences());
    ASSERT_TRUE(load());
    QQuickItem *back = find("back");
    QQuickItem *header = find("PreferencesHeaderView");
    const QPointF corner = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
    // The back button's centre must fall inside the header, or within 40 px below the header's
    // top, so that it sits over the header.
    EXPECT_TRUE(header->contains(header->mapFromScene(corner)) || corner.y() < header->mapToScene(QPointF()).y() + 40);
    ui.click(back);
    // Going back from the preferences leaves no current route; after events settle, no request may
    // have gone out.
    EXPECT_TRUE(Router::shared()->current().isNull());
    settleEvents();
    EXPECT_TRUE(scope.outgoing().isEmpty()) << scope.outgoing().join(u", ").toStdString();
}

TEST_F(PreferencesViewTest, QuitLogsFirstAndAboutUsOpensTheSitePage)
{
    ASSERT_TRUE(load());
    RecordingAnalytics analytics;
    ui.click(find("aboutUs"));
    // About Us makes exactly one open call, for the site link built from "aboutus".
    EXPECT_EQ(scope.services.calls, QStringList{u"open " + ServiceAddress::siteLink(QStringLiteral("aboutus")).toString()});
    EXPECT_EQ(analytics.names(), QStringList{QStringLiteral("open_about_us")});
    ui.click(find("quit"));
    EXPECT_EQ(analytics.names(), (QStringList{QStringLiteral("open_about_us"), QStringLiteral("quit_app")}));
    EXPECT_EQ(scope.services.calls.last(), QStringLiteral("quit"));
}

TEST_F(PreferencesViewTest, OnlyTheCardsScroll)
{
    QQuickItem *page = load();
    ASSERT_TRUE(page);
    QQuickItem *scroller = find("scroller");
    // Scene positions of the header, back button, bottom bar and quit are taken before and after
    // scrolling to show that they stay put.
    const auto places = [&] {
        QList<QPointF> out;
        for (const char *name : {"PreferencesHeaderView", "back", "bottomBar", "quit"})
            out << find(name)->mapToScene(QPointF());
        return out;
    };
    const QList<QPointF> before = places();
    const QPointF cardBefore = find("LanguagePreferencesView")->mapToScene(QPointF());
    // The content must be taller than the scroller, or setting contentY to 100 would be clamped
    // and the card's 100 px move would not show.
    ASSERT_GT(scroller->property("contentHeight").toReal(), scroller->height()) << "the cards overflow the page";
    scroller->setProperty("contentY", 100);
    EXPECT_EQ(places(), before);
    EXPECT_EQ(find("LanguagePreferencesView")->mapToScene(QPointF()).y(), cardBefore.y() - 100);
}

// While the settings stay open, a page made again (the popover's content let go and made anew)
// shows its cards folded as the user left them and scrolled where they were; opened anew, the
// cards start from their settings and the page from its top.
TEST_F(PreferencesViewTest, APageMadeAgainWhileOpenShowsWhatTheLastOneShowed)
{
    // The starting folds are the opposite of the ones the chevron clicks below leave, so a
    // restored page and a fresh one can be told apart.
    scope.prefs().setIsMakeTheNotchDisappear(false);
    scope.prefs().setIsRandomWallpaper(true);
    Router::shared()->navigate(Router::preferences());
    ASSERT_TRUE(load());
    ASSERT_FALSE(isOpen("PictureBarPreferencesView"));
    ASSERT_TRUE(isOpen("AutoChangingPreferencesView"));
    ui.click(QuickHarness::find(find("PictureBarPreferencesView"), QStringLiteral("chevron"))); // unfolds
    ui.click(QuickHarness::find(find("AutoChangingPreferencesView"), QStringLiteral("chevron"))); // folds
    const auto height = [&](const char *section) {
        return QuickHarness::find(find(section), QStringLiteral("contentArea"))->height();
    };
    // The unfolded height is the implicit height of the contentArea's first child; waitUntil then
    // waits for both cards to reach their final heights.
    const qreal notchOpen = QuickHarness::find(find("PictureBarPreferencesView"), QStringLiteral("contentArea"))->childItems().value(0)->implicitHeight();
    ASSERT_TRUE(waitUntil([&] { return height("PictureBarPreferencesView") == notchOpen && height("AutoChangingPreferencesView") == 0; }));
    QQuickItem *scroller = find("scroller");
    // At least 40 px of scroll room is needed so that contentY 40 is not clamped.
    ASSERT_GE(scroller->property("contentHeight").toReal() - scroller->height(), 40);
    scroller->setProperty("contentY", 40);
    const QPointF language = find("LanguagePreferencesView")->mapToScene(QPointF());

    // Loading again while the router still shows preferences must bring back the folds and the
    // scroll; the grab lays out the page before positions are read.
    ASSERT_TRUE(load());
    ui.grab();
    EXPECT_TRUE(isOpen("PictureBarPreferencesView"));
    EXPECT_FALSE(isOpen("AutoChangingPreferencesView"));
    EXPECT_EQ(find("scroller")->property("contentY").toReal(), 40);
    EXPECT_NEAR(find("LanguagePreferencesView")->mapToScene(QPointF()).y(), language.y(), 1);

    // Leaving and navigating back counts as opening anew: the folds come from the settings again
    // and the scroll starts at 0.
    Router::shared()->back();
    Router::shared()->navigate(Router::preferences());
    ASSERT_TRUE(load());
    ui.grab();
    EXPECT_FALSE(isOpen("PictureBarPreferencesView"));
    EXPECT_TRUE(isOpen("AutoChangingPreferencesView"));
    EXPECT_EQ(find("scroller")->property("contentY").toReal(), 0);
}

TEST_F(PreferencesViewTest, ALanguageChangeRelabelsThePage)
{
    scope.prefs().setCurrentLanguage(QStringLiteral("en"));
    ASSERT_TRUE(load());
    QQuickItem *quit = QuickHarness::find(find("quit"), QStringLiteral("label"));
    EXPECT_EQ(quit->property("text").toString(), QStringLiteral("Quit Orvane"));
    // The same `quit` label item is read again after the switch, so the relabelling happens on the
    // live page without loading it again.
    scope.prefs().setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(quit->property("text").toString(), QStringLiteral("Orvane beenden"));
    EXPECT_EQ(find("isShowIconInDock")->property("text").toString(), QStringLiteral("In der Taskleiste zeigen"));
}
