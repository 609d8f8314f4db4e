// test-options: timeout=180
#include "PagesTestScope.h"
#include "PicturesModel.h"
#include "QtPrinters.h"
#include "TestUtil.h"

#include "Library.h"
#include "SqlStatement.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

PhotoPtr photo(const QString &id, const QString &type = {}, const QString &status = QStringLiteral("active"))
{
    PhotoPtr p = Photo::make({.id = id, .type = type});
    p->setStatus(status);
    return p;
}

QList<LibraryPhotoList::ListedPhoto> listedOf(const QList<PhotoPtr> &photos)
{
    QList<LibraryPhotoList::ListedPhoto> out;
    for (const PhotoPtr &p : photos)
        out.append({p->id(), p->status(), p->type()});
    return out;
}

// A model of the library page, checked by Qt's model tester at every change.
struct Rows
{
    PicturesModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList ids() const { return model.ids(); }
};

} // namespace

// Which photos of the library get a card, and in what order: the first entry of each id, only
// "active" photos not of the auto-changing set, the one added last first.
TEST(PicturesRows, ActiveNotRandomDistinctNewestFirst)
{
    const struct
    {
        const char *label;
        QList<PhotoPtr> library;
        QStringList rows;
    } cases[] = {
        {"newest first", {photo(QStringLiteral("a")), photo(QStringLiteral("b")), photo(QStringLiteral("c"))}, {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}},
        {"every kind but random", {photo(QStringLiteral("none")), photo(QStringLiteral("local"), QStringLiteral("locally")), photo(QStringLiteral("svc"), QStringLiteral("photo")), photo(QStringLiteral("rnd"), QStringLiteral("random"))},
         {QStringLiteral("svc"), QStringLiteral("local"), QStringLiteral("none")}},
        {"only active", {photo(QStringLiteral("pending"), {}, QStringLiteral("pending")), photo(QStringLiteral("absent"), {}, QString()), photo(QStringLiteral("ACTIVE"), {}, QStringLiteral("Active")),
                         photo(QStringLiteral("ok"))},
         {QStringLiteral("ok")}},
        {"type compared exactly", {photo(QStringLiteral("R"), QStringLiteral("Random")), photo(QStringLiteral("r "), QStringLiteral("random "))}, {QStringLiteral("r "), QStringLiteral("R")}},
        {"a repeated id keeps its first place", {photo(QStringLiteral("a")), photo(QStringLiteral("b")), photo(QStringLiteral("a")), photo(QStringLiteral("c"))}, {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}},
        {"empty", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PicturesModel::rowIdsOf(listedOf(c.library)), c.rows) << c.label;
}

class PicturesModelTest : public ::testing::Test
{
protected:
    LibraryPtr library() { return Library::defaultLibrary(); }
    void add(const PhotoPtr &p) { ASSERT_TRUE(library()->addPhoto(p)); }

    PagesTestScope scope;
};

// The rows follow the stored library after every commit, with row insertions, moves and
// removals that leave the other rows in place.
TEST_F(PicturesModelTest, RowsFollowTheLibraryLive)
{
    add(photo(QStringLiteral("a")));
    Rows rows;
    EXPECT_EQ(rows.ids(), QStringList{QStringLiteral("a")});
    QSignalSpy resets(&rows.model, &QAbstractItemModel::modelReset);

    add(photo(QStringLiteral("b")));
    EXPECT_EQ(rows.ids(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    add(photo(QStringLiteral("a"))); // set again: the library does not append it twice
    EXPECT_EQ(rows.ids(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    add(photo(QStringLiteral("p"), {}, QStringLiteral("pending")));
    add(photo(QStringLiteral("r"), QStringLiteral("random")));
    EXPECT_EQ(rows.ids(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // The auto-changing picture saved and the pending one applied: both become ordinary cards.
    ASSERT_TRUE(scope.realm->write([&] {
        Photo::photosWithIds({QStringLiteral("r")}).first()->setType(QString());
        Photo::photosWithIds({QStringLiteral("p")}).first()->setStatus(QStringLiteral("active"));
    }));
    EXPECT_EQ(rows.ids(), (QStringList{QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("b"), QStringLiteral("a")}));

    ASSERT_TRUE(library()->removePhoto(QStringLiteral("p")));
    EXPECT_EQ(rows.ids(), (QStringList{QStringLiteral("r"), QStringLiteral("b"), QStringLiteral("a")}));
    ASSERT_TRUE(Photo::deletePhoto(QStringLiteral("b"))); // deleted elsewhere: its entry goes with it
    EXPECT_EQ(rows.ids(), (QStringList{QStringLiteral("r"), QStringLiteral("a")}));
    EXPECT_EQ(rows.model.count(), 2);
    EXPECT_EQ(resets.count(), 0);
}

// A list holding an id twice (written by an older version, say) shows it once, where its earlier
// entry puts it; when the earlier entry goes, the later one takes over its row.
TEST_F(PicturesModelTest, ARepeatedEntryShowsOneCard)
{
    for (const char *id : {"a", "b", "c"})
        add(photo(QString::fromLatin1(id)));
    const auto appendEntry = [&](const char *id) {
        SqlStatement insert(scope.realm->handle(), QStringLiteral(
            "INSERT INTO \"Library_photos\" (\"library\", \"position\", \"photo\") "
            "SELECT l.\"_key\", (SELECT MAX(\"position\") + 1 FROM \"Library_photos\"), p.\"_key\" "
            "FROM \"Library\" l, \"Photo\" p WHERE l.\"name\" = 'pictures' AND p.\"id\" = ?"));
        insert.bind({QString::fromLatin1(id)});
        ASSERT_TRUE(insert.exec()) << insert.errorMessage().toStdString();
    };
    appendEntry("a");
    add(photo(QStringLiteral("d")));
    Rows rows;
    EXPECT_EQ(rows.ids(), (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

// Pictures imported from the folder join the page as they are imported, and leave it when the
// engine deletes them.
TEST_F(PicturesModelTest, ImportedPicturesComeAndGo)
{
    Rows rows;
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const char *name : {"one.jpg", "two.jpg"})
        ASSERT_TRUE(image.save(QDir(scope.prefs().desktopImageDirectory()).filePath(QString::fromLatin1(name)), "JPG"));
    scope.engine->importDesktopImageDirectory();
    ASSERT_TRUE(waitUntil([&] {
        Dispatch::waitForWorkers();
        return rows.model.count() == 2;
    }));
    for (int i = 0; i < rows.model.count(); ++i)
        EXPECT_EQ(rows.model.photoAt(i)->type(), QStringLiteral("locally"));

    const PhotoPtr first = rows.model.photoAt(0);
    const QString kept = rows.model.photoAt(1)->id();
    scope.engine->deletePhotoFiles(first);
    EXPECT_EQ(rows.ids(), QStringList{kept});
    Dispatch::waitForWorkers();
    QCoreApplication::processEvents();
}
