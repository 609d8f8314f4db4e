#include "AnimationClock.h"
#include "FeedTestKit.h"
#include "FixtureData.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QJsonArray>
#include <QQuickItem>

namespace {

class HomeViewTest : public ::testing::Test
{
protected:
    QQuickItem *load()
    {
        root = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("HomeView"), {}, {280, 630});
        EXPECT_TRUE(root) << ui.errors().toStdString();
        return root;
    }
    QQuickItem *page(const QString &listId) { return ui.find(u"page:" + listId); }
    // The pages of the lists, in list order, as "id" or "id*" when shown and taking input; "?"
    // when a page is missing or one too many exists.
    QStringList pages()
    {
        QStringList out;
        for (const ListPtr &l : scope.lists->lists()) {
            QQuickItem *p = page(l->id());
            QString entry = p ? l->id() : QStringLiteral("?");
            if (p && p->isVisible() && p->isEnabled())
                entry += u'*';
            out << entry;
        }
        qsizetype built = 0;
        for (QQuickItem *child : ui.find(QStringLiteral("listsArea"))->childItems())
            built += child->objectName().startsWith(u"page:");
        if (built != out.size())
            out << QStringLiteral("?");
        return out;
    }
    bool shows(const char *name) { return ui.find(QString::fromLatin1(name))->isVisible(); }

    FeedScope scope;
    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *root = nullptr;
};

} // namespace

// Without lists: the retry button, or the busy indicator while the lists load. One tap shows
// the indicator at once and sends one lists fetch; an empty answer brings the button back, lists
// build one page per list.
TEST_F(HomeViewTest, WithoutListsRetryOrBusy)
{
    ASSERT_TRUE(load());
    EXPECT_TRUE(shows("listsRetry"));
    EXPECT_FALSE(shows("listsBusy"));
    EXPECT_TRUE(shows("HeaderView"));

    scope.service.script(QStringLiteral("Lists"), FixtureFault::setField(QStringLiteral("data.lists"), QJsonArray()), 1);
    ui.click(ui.find(QStringLiteral("listsRetry")));
    EXPECT_TRUE(shows("listsBusy"));
    ASSERT_TRUE(waitUntil([&] { return !scope.lists->loading(); }));
    EXPECT_TRUE(shows("listsRetry"));
    EXPECT_FALSE(shows("listsBusy"));
    scope.service.clearRequests();

    ui.click(ui.find(QStringLiteral("listsRetry")));
    EXPECT_TRUE(scope.lists->loading());
    EXPECT_FALSE(shows("listsRetry"));
    EXPECT_TRUE(shows("listsBusy"));
    ASSERT_TRUE(waitUntil([&] { return !scope.lists->loading(); }));
    EXPECT_EQ(scope.service.requests(QStringLiteral("Lists")).size(), 1);
    clock.advanceBy(1000); // the first page fades in
    EXPECT_FALSE(shows("listsRetry"));
    EXPECT_FALSE(shows("listsBusy"));
    EXPECT_EQ(pages(), QStringList({QStringLiteral("list-photos*"), QStringLiteral("list-web"), QStringLiteral("list-webapp")}));
    EXPECT_TRUE(ui.find(page(QStringLiteral("list-photos")), QStringLiteral("photoList")));
    EXPECT_TRUE(ui.find(page(QStringLiteral("list-web")), QStringLiteral("WebListView")));
}

// One page per list, only the current one shown and taking input; switching lists cross-fades
// in 0.3 s; a refetch with the same ids keeps every page (with its state), a list that goes
// loses its page.
TEST_F(HomeViewTest, OnePagePerListOnlyTheCurrentShown)
{
    scope.setLists({QStringLiteral("a:photos"), QStringLiteral("b:photos"), QStringLiteral("c:web"), QStringLiteral("d:other")});
    scope.lists->setCurrentListId(QStringLiteral("b"));
    ASSERT_TRUE(load());
    clock.advanceBy(1000);
    EXPECT_EQ(pages(), QStringList({QStringLiteral("a"), QStringLiteral("b*"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_TRUE(ui.find(page(QStringLiteral("a")), QStringLiteral("photoList")));
    EXPECT_FALSE(ui.find(page(QStringLiteral("d")), QStringLiteral("photoList"))); // a list of another type has an empty page
    EXPECT_FALSE(ui.find(page(QStringLiteral("d")), QStringLiteral("WebListView")));
    QQuickItem *b = page(QStringLiteral("b"));
    QQuickItem *bList = ui.find(b, QStringLiteral("photoList"));

    scope.lists->setCurrentListId(QStringLiteral("c"));
    clock.advanceBy(150);
    EXPECT_GT(b->opacity(), 0);
    EXPECT_LT(b->opacity(), 1);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_GT(page(QStringLiteral("c"))->opacity(), 0);
    clock.advanceBy(200);
    EXPECT_EQ(pages(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c*"), QStringLiteral("d")}));

    scope.setLists({QStringLiteral("d:other"), QStringLiteral("c:web"), QStringLiteral("b:photos"), QStringLiteral("e:photos")}); // a goes, e comes
    clock.advanceBy(1000);
    EXPECT_EQ(pages(), QStringList({QStringLiteral("d"), QStringLiteral("c*"), QStringLiteral("b"), QStringLiteral("e")}));
    EXPECT_EQ(page(QStringLiteral("b")), b);
    EXPECT_EQ(ui.find(b, QStringLiteral("photoList")), bList);

    scope.lists->setCurrentListId(QStringLiteral("nowhere"));
    clock.advanceBy(1000);
    EXPECT_EQ(pages(), QStringList({QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("e")}));
}
