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
    void SetUp() override { Shared<Router>::reset(); }
    void TearDown() override { Shared<Router>::reset(); }

    QQuickItem *load()
    {
        QQuickItem *page = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("PreferencesView"), {},
                                   QSizeF(280, 630));
        EXPECT_TRUE(page) << ui.errors().toStdString();
        return page;
    }
    QQuickItem *find(const char *name) { return ui.find(QString::fromLatin1(name)); }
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
    ui.save(ui.grab(page), QStringLiteral("settings-page"));
}

TEST_F(PreferencesViewTest, TheFoldingCardsOpenAsTheirSettingsStand)
{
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
    EXPECT_TRUE(header->contains(header->mapFromScene(corner)) || corner.y() < header->mapToScene(QPointF()).y() + 40);
    ui.click(back);
    EXPECT_TRUE(Router::shared()->current().isNull());
    settleEvents();
    EXPECT_TRUE(scope.outgoing().isEmpty()) << scope.outgoing().join(u", ").toStdString();
}

TEST_F(PreferencesViewTest, QuitLogsFirstAndAboutUsOpensTheSitePage)
{
    ASSERT_TRUE(load());
    RecordingAnalytics analytics;
    ui.click(find("aboutUs"));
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
    const auto places = [&] {
        QList<QPointF> out;
        for (const char *name : {"PreferencesHeaderView", "back", "bottomBar", "quit"})
            out << find(name)->mapToScene(QPointF());
        return out;
    };
    const QList<QPointF> before = places();
    const QPointF cardBefore = find("LanguagePreferencesView")->mapToScene(QPointF());
    ASSERT_GT(scroller->property("contentHeight").toReal(), scroller->height()) << "the cards overflow the page";
    scroller->setProperty("contentY", 100);
    EXPECT_EQ(places(), before);
    EXPECT_EQ(find("LanguagePreferencesView")->mapToScene(QPointF()).y(), cardBefore.y() - 100);
}

TEST_F(PreferencesViewTest, ALanguageChangeRelabelsThePage)
{
    scope.prefs().setCurrentLanguage(QStringLiteral("en"));
    ASSERT_TRUE(load());
    QQuickItem *quit = QuickHarness::find(find("quit"), QStringLiteral("label"));
    EXPECT_EQ(quit->property("text").toString(), QStringLiteral("Quit Orvane"));
    scope.prefs().setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(quit->property("text").toString(), QStringLiteral("Orvane beenden"));
    EXPECT_EQ(find("isShowIconInDock")->property("text").toString(), QStringLiteral("In der Taskleiste zeigen"));
}
