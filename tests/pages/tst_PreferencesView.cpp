// test-options: xvfb
#include "AnimationClock.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "Router.h"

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
    qreal height(const char *section) { return find(section)->property("height").toReal(); }

    PagesTestScope scope;
    QuickHarness ui;
    AnimationClock clock;
};

} // namespace

TEST_F(PreferencesViewTest, ShowsEverySectionAndKeepsAScreenshot)
{
    scope.prefs().setIsMakeTheNotchDisappear(true);
    QQuickItem *page = load();
    ASSERT_TRUE(page);
    clock.advanceBy(1000);
    for (const char *name : {"PreferencesHeaderView", "PictureBarPreferencesView", "AutoChangingPreferencesView",
                             "StoragePreferencesView", "GeneralPreferencesView", "LanguagePreferencesView", "quit",
                             "aboutUs", "back", "footer"}) {
        QQuickItem *item = find(name);
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->isVisible()) << name;
    }
    ui.save(ui.grab(page), QStringLiteral("settings-page"));
}
