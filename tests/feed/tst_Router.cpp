#include "QtPrinters.h"
#include "Router.h"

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
