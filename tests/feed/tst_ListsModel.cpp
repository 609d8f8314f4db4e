/*
 * Tests ListsModel against lists fed through FeedScope::setLists, where each "id:type" entry
 * becomes one list. One test checks that the model follows every new answer row by row by id,
 * never resetting. The other checks the current-list flag and each row's page kind. Both build the
 * model after the scope exists and read it back through its ids, count, roles and signals.
 */
#include "FeedTestKit.h"
#include "ListsModel.h"
#include "QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

namespace {

// Reads one role for every row, in row order, as text; an integer role such as PageKindRole comes
// back as its number, so expectations for it are built with QString::number.
QStringList column(const ListsModel &model, int role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), role).toString();
    return out;
}

} // namespace

// A new answer is applied row by row, by list id: rows of the same list live on (a persistent
// index follows them), so the views built per row keep their state; only a list that goes away
// loses its row, and the model is never reset.
TEST(ListsModel, FollowsTheListsByIdWithoutReset)
{
    const struct
    {
        const char *label;
        QStringList answer;
        QStringList rows;
    } steps[] = {
        {"first lists", {QStringLiteral("a:photos"), QStringLiteral("b:web"), QStringLiteral("c:photos")}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"same ids again", {QStringLiteral("a:photos"), QStringLiteral("b:web"), QStringLiteral("c:photos")}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"reordered", {QStringLiteral("c:photos"), QStringLiteral("a:photos"), QStringLiteral("b:web")}, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}},
        {"one gone, one new", {QStringLiteral("c:photos"), QStringLiteral("d:webapp"), QStringLiteral("b:web")}, {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("b")}},
        {"a list id twice keeps its first place", {QStringLiteral("b:web"), QStringLiteral("c:photos"), QStringLiteral("b:photos")}, {QStringLiteral("b"), QStringLiteral("c")}},
        {"an empty answer changes nothing", {}, {QStringLiteral("b"), QStringLiteral("c")}},
    };
    FeedScope scope;
    ListsModel model;
    // Fatal mode aborts at the first broken model contract, such as rows that change without
    // matching insert, remove or move signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Taken the first time "b" appears; across the steps b sits at rows 1, 1, 2, 2, 0, 0, and the
    // index must follow it each time.
    std::optional<QPersistentModelIndex> b;
    for (const auto &s : steps) {
        scope.setLists(s.answer);
        EXPECT_EQ(model.ids(), s.rows) << s.label;
        EXPECT_EQ(model.count(), s.rows.size()) << s.label;
        if (!b && model.ids().contains(QStringLiteral("b")))
            b = QPersistentModelIndex(model.index(int(model.ids().indexOf(QStringLiteral("b")))));
        if (b) {
            EXPECT_EQ(b->data(ListsModel::ListIdRole).toString(), QStringLiteral("b")) << s.label;
            EXPECT_EQ(b->row(), model.ids().indexOf(QStringLiteral("b"))) << s.label;
        }
    }
    // No reset means every change went through row-level signals, which is what lets the
    // persistent index survive.
    EXPECT_EQ(resets.count(), 0);
    // Only b and c remain after the last step; their names come from the fixture as "Name "
    // followed by the id.
    EXPECT_EQ(column(model, ListsModel::NameRole), QStringList({QStringLiteral("Name b"), QStringLiteral("Name c")}));
}

TEST(ListsModel, MarksTheCurrentListAndItsPageKind)
{
    FeedScope scope;
    scope.setLists({QStringLiteral("p:photos"), QStringLiteral("w:web"), QStringLiteral("x:webapp"), QStringLiteral("o:other")});
    ListsModel model;
    // "webapp" lists get a web page too, and a type the model does not know gets NoPage.
    EXPECT_EQ(column(model, ListsModel::PageKindRole),
              QStringList({QString::number(ListsModel::PhotosPage), QString::number(ListsModel::WebPage),
                           QString::number(ListsModel::WebPage), QString::number(ListsModel::NoPage)}));

    // Connected after the model is built, so it counts only emissions from the current-list steps
    // below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const struct
    {
        QString current;
        int row;
    } steps[] = {{QStringLiteral("p"), 0}, {QStringLiteral("x"), 2}, {QStringLiteral("nowhere"), -1}, {QStringLiteral("w"), 1}};
    for (const auto &s : steps) {
        scope.lists->setCurrentListId(s.current);
        EXPECT_EQ(model.currentRow(), s.row) << s.current.toStdString();
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.data(model.index(row), ListsModel::IsCurrentRole).toBool(), row == s.row);
    }
    EXPECT_EQ(changed.count(), 4); // p off and x on, x off, w on
}
