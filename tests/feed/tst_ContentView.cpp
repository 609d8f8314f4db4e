/*
 * Drives ContentView's page stack through the shared Router and a manual AnimationClock: each test
 * loads the view, navigates or goes back, advances the clock, then checks which pages show, where
 * routed pages sit while sliding, that handed-in pages replace the defaults, and that each showing
 * of the window logs one popover_appear event. The Router is reset around every test, so a route
 * never carries over, and a new root reads whatever route is current.
 */
#include "AnimationClock.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "Router.h"
#include "Shared.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class ContentViewTest : public ::testing::Test
{
protected:
    // A route left over from another test would otherwise decide which page a fresh root shows
    // first.
    void SetUp() override { Shared<Router>::reset(); }
    void TearDown() override { Shared<Router>::reset(); }

    QQuickItem *page(const char *name) { return ui.find(QString::fromLatin1(name)); }
    // The pages drawn, bottom to top.
    QStringList shown()
    {
        QStringList names;
        // Only root's direct, visible children whose name ends in View are listed, in child order.
        for (QQuickItem *child : root->childItems()) {
            if (child->isVisible() && child->objectName().endsWith(u"View"))
                names << child->objectName();
        }
        return names;
    }

    QuickHarness ui;
    AnimationClock clock; // after the window, so that it drives the window's animations
    QQuickItem *root = nullptr;
};

} // namespace

TEST_F(ContentViewTest, RoutesStackTheirPagesOverTheHomePage)
{
    root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("ContentView"));
    ASSERT_TRUE(root) << ui.errors().toStdString();
    // The popover's content is 280 wide and 630 tall; the slide checks below rely on that width.
    EXPECT_EQ(QSizeF(root->width(), root->height()), QSizeF(280, 630));

    const QString home = QStringLiteral("HomeView"), strip = QStringLiteral("DesktopImageManagerView"),
                  pictures = QStringLiteral("PicturesView"), settings = QStringLiteral("PreferencesView");
    // Each step is an action, null for the start, and the pages expected after it.
    const struct { const char *step; QStringList shown; } steps[] = {
        {nullptr, {home, strip}},
        {"Pictures", {home, pictures, strip}},
        // Each page shows only while its route is the current one; the strip lies between them.
        {"Preferences", {home, strip, settings}},
        {"back", {home, pictures, strip}},
        {"back", {home, strip}},
        {"Preferences", {home, strip, settings}},
        {"Elsewhere", {home, strip}}, // a route of no page
        {"back", {home, strip, settings}},
    };
    Router *router = Router::shared();
    for (const auto &s : steps) {
        // back returns to the route before the current one: after Preferences then Elsewhere, it
        // brings Preferences and its page back.
        if (s.step && qstrcmp(s.step, "back") == 0)
            router->back();
        else if (s.step)
            router->navigate(QString::fromLatin1(s.step));
        // A whole second lets any slide finish before the stack is compared.
        clock.advanceBy(1000);
        EXPECT_EQ(shown(), s.shown) << (s.step ? s.step : "start");
        for (QQuickItem *routed : {page("PicturesView"), page("PreferencesView")}) {
            if (routed->isVisible()) {
                EXPECT_EQ(routed->x(), 0) << s.step;
            }
        }
    }
}

TEST_F(ContentViewTest, RoutedPagesSlideInFromTheTrailingEdgeAndOut)
{
    root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("ContentView"));
    ASSERT_TRUE(root) << ui.errors().toStdString();
    QQuickItem *pictures = page("PicturesView");
    Router::shared()->navigate(QStringLiteral("Pictures"));
    EXPECT_TRUE(pictures->isVisible());
    // Right after navigating the page is already visible but sits at x 280, the root's full width,
    // so it enters from the right.
    EXPECT_EQ(pictures->x(), 280); // at the trailing edge
    clock.advanceBy(100);
    EXPECT_GT(pictures->x(), 0);
    EXPECT_LT(pictures->x(), 280);
    clock.advanceBy(1000);
    EXPECT_EQ(pictures->x(), 0);
    EXPECT_FALSE(pictures->childItems().isEmpty());

    Router::shared()->back();
    clock.advanceBy(100);
    EXPECT_TRUE(pictures->isVisible()); // still sliding out
    EXPECT_GT(pictures->x(), 0);
    clock.advanceBy(1000);
    EXPECT_FALSE(pictures->isVisible());
    // The page's first child is its loader; an empty item after the slide-out means the page was
    // unloaded.
    QQuickItem *loader = pictures->childItems().value(0);
    ASSERT_TRUE(loader);
    EXPECT_FALSE(loader->property("item").value<QQuickItem *>()); // the page is let go
}

TEST_F(ContentViewTest, PagesHandedInReplaceThePlaceholders)
{
    root = ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                      "ContentView { picturesPage: Rectangle { objectName: \"library\"; color: \"#ff0000\" } }\n");
    ASSERT_TRUE(root) << ui.errors().toStdString();
    Router::shared()->navigate(QStringLiteral("Pictures"));
    clock.advanceBy(1000);
    ASSERT_TRUE(ui.find(QStringLiteral("library")));
    // Point 140, 300 is mid-width in the 280 by 630 root, so red there comes from the handed-in
    // rectangle.
    EXPECT_EQ(ui.grab(root).pixelColor(140, 300), QColor(255, 0, 0));
}

// The route survives the popover: a root made while a page is open shows it at once.
TEST_F(ContentViewTest, ANewRootShowsTheOpenPageWithoutSliding)
{
    Router::shared()->navigate(QStringLiteral("Preferences"));
    root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("ContentView"));
    ASSERT_TRUE(root) << ui.errors().toStdString();
    EXPECT_TRUE(page("PreferencesView")->isVisible());
    // No clock step was taken, so x 0 shows the page was placed, not slid.
    EXPECT_EQ(page("PreferencesView")->x(), 0);
}

TEST_F(ContentViewTest, LogsEachAppearance)
{
    RecordingAnalytics analytics;
    root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("ContentView"));
    ASSERT_TRUE(root) << ui.errors().toStdString();
    EXPECT_EQ(analytics.count(QStringLiteral("popover_appear")), 1);
    ui.window().hide();
    // Hiding logs nothing; only showing again adds the second event.
    EXPECT_EQ(analytics.count(QStringLiteral("popover_appear")), 1);
    ui.window().show();
    EXPECT_EQ(analytics.names(), QStringList(2, QStringLiteral("popover_appear")));
    EXPECT_TRUE(analytics.events.constLast().second.isEmpty());
}
