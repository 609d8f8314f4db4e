#include "QtPrinters.h"
#include "RoutedPageState.h"
#include "Router.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A step on a fresh router: navigate to a route, or back() when `route` is null.
struct Step
{
    const char *route;
};

struct Case
{
    const char *name;
    std::vector<Step> steps;
    const char *current; // null: the home page
    QStringList history;
    int currentChanges;
};

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

TEST(Router, NavigateAndBack)
{
    const QString P = QStringLiteral("Pictures"), S = QStringLiteral("Preferences");
    const Case cases[] = {
        {"starts at home", {}, nullptr, {}, 0},
        {"the route already shown changes nothing", {{"Pictures"}, {"Pictures"}}, "Pictures", {P}, 1},
        {"pages stack", {{"Pictures"}, {"Preferences"}}, "Preferences", {P, S}, 2},
        {"back shows the page opened before", {{"Pictures"}, {"Preferences"}, {nullptr}}, "Pictures", {P}, 3},
        {"back to home", {{"Pictures"}, {"Preferences"}, {nullptr}, {nullptr}}, nullptr, {}, 4},
        {"back at home changes nothing", {{"Pictures"}, {nullptr}, {nullptr}}, nullptr, {}, 2},
        {"settings from home and back", {{"Preferences"}, {nullptr}}, nullptr, {}, 2},
        {"a route seen before can be opened again", {{"Pictures"}, {"Preferences"}, {"Pictures"}}, "Pictures",
         {P, S, P}, 3},
        {"an unknown route is kept like the others", {{"Somewhere"}, {"Pictures"}, {nullptr}}, "Somewhere",
         {QStringLiteral("Somewhere")}, 3},
        {"comparison is exact", {{"pictures"}, {"Pictures"}}, "Pictures", {QStringLiteral("pictures"), P}, 2},
    };
    for (const Case &c : cases) {
        Router router(nullptr);
        QSignalSpy changes(&router, &Router::currentChanged);
        for (const Step &s : c.steps) {
            if (s.route)
                router.navigate(text(s.route));
            else
                router.back();
        }
        EXPECT_EQ(router.current(), text(c.current)) << c.name;
        EXPECT_EQ(router.current().isNull(), c.current == nullptr) << c.name;
        EXPECT_EQ(router.history(), c.history) << c.name;
        EXPECT_EQ(changes.count(), c.currentChanges) << c.name;
        // Whenever a route is open, the last history entry is the one shown.
        if (!router.history().isEmpty()) {
            EXPECT_EQ(router.history().constLast(), router.current()) << c.name;
        }
    }
}

TEST(Router, AnEmptyRouteIsARouteNotTheHomePage)
{
    Router router(nullptr);
    router.navigate(QString());
    EXPECT_FALSE(router.current().isNull());
    EXPECT_EQ(router.history(), QStringList{QString()});
    router.navigate(QStringLiteral(""));
    EXPECT_EQ(router.history().size(), 1);
    router.back();
    EXPECT_TRUE(router.current().isNull());
}

// The open page's state lives while its route is the current one: asked again it is the same,
// any other route gets none, and a route left and shown again (back to it, or opened anew) starts
// its page afresh.
TEST(Router, PageStateLivesWhileItsRouteIsOpen)
{
    const QString P = QStringLiteral("Pictures"), S = QStringLiteral("Preferences");
    Router router(nullptr);
    EXPECT_FALSE(router.pageState(P)) << "home: no page";
    EXPECT_FALSE(router.pageState(QString()));
    router.navigate(P);
    RoutedPageState *pictures = router.pageState(P);
    ASSERT_TRUE(pictures);
    pictures->setContentOffset(300);
    EXPECT_EQ(router.pageState(P), pictures);
    EXPECT_FALSE(router.pageState(S));
    router.navigate(P); // already shown: nothing changes
    EXPECT_EQ(router.pageState(P), pictures);
    EXPECT_EQ(pictures->contentOffset(), 300);

    QPointer<RoutedPageState> left(pictures);
    router.navigate(S);
    EXPECT_FALSE(left);
    EXPECT_FALSE(router.pageState(P));
    RoutedPageState *settings = router.pageState(S);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->collapsed(QStringLiteral("notch"), true));
    settings->setCollapsed(QStringLiteral("notch"), false);
    EXPECT_FALSE(settings->collapsed(QStringLiteral("notch"), true)) << "the first value is kept";

    router.back();
    ASSERT_TRUE(router.pageState(P));
    EXPECT_EQ(router.pageState(P)->contentOffset(), 0) << "shown again: afresh";
    router.back();
    EXPECT_FALSE(router.pageState(P));
}
