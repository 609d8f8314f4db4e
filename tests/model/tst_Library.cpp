/*
 * Tests Library, the stored collection of photos in a realm. defaultLibrary finds or creates the
 * one "pictures" library. The add and remove calls keep the photo list, photosCount and the stored
 * Photo records in step, and randomPhotos draws from that list. Each test opens its own
 * ScopedRealm, so stored state does not carry between tests. SQLite triggers made on the realm's
 * handle force inserts or deletes to fail, which shows what a failed write leaves behind.
 */
#include "QtPrinters.h"

#include "Clock.h"
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "Library.h"
#include "Photo.h"
#include "RealmManager.h"
#include "ScopedRealm.h"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
// Turns a photo list into its ids in list order, so order can be compared directly.
QStringList ids(const QList<PhotoPtr> &photos)
{
    QStringList out;
    for (const PhotoPtr &p : photos)
        out << p->id();
    return out;
}

// Makes an unstored photo with a fixed 1600 by 900 size, and an empty type unless one is given.
PhotoPtr photo(const QString &id, const QString &type = {})
{
    return Photo::make({.id = id, .type = type, .width = 1600, .height = 900});
}

// Runs one SQL statement on the realm's raw SQLite handle and fails the test with SQLite's own
// message if it does not succeed.
void sql(sqlite3 *db, const char *statement)
{
    ASSERT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}
} // namespace

TEST(Library, DefaultLibraryIsMadeOnceAndFoundAgain)
{
    ScopedRealm realm;
    const LibraryPtr library = Library::defaultLibrary();
    EXPECT_TRUE(library->isManaged());
    EXPECT_EQ(library->name(), QStringLiteral("pictures"));
    EXPECT_EQ(library->photosCount(), 0);
    EXPECT_EQ(library->status(), QStringLiteral("active"));
    bool digits = false;
    // The id has to parse as a whole number, not just be non-empty.
    library->id().toLongLong(&digits);
    EXPECT_TRUE(digits) << library->id().toStdString();
    // A second call in the same realm hands back the same object rather than a new library.
    EXPECT_EQ(Library::defaultLibrary(), library);

    const QString id = library->id();
    // Reopening re-reads the stored data, so finding the same id and exactly one library shows
    // that no duplicate was inserted.
    realm.reopen(); // the next launch finds it
    EXPECT_EQ(Library::defaultLibrary()->id(), id);
    EXPECT_EQ(realm->objects<Library>().size(), 1);
}

TEST(Library, DefaultLibraryThatCannotBeStoredIsMadeAgainLater)
{
    ScopedRealm realm;
    // The TEMP trigger aborts every insert into Library, so defaultLibrary can only return an
    // unstored library that still has the default name.
    sql(realm->handle(), "CREATE TEMP TRIGGER refuse BEFORE INSERT ON Library BEGIN SELECT RAISE(ABORT, 'no room'); END");
    const LibraryPtr unsaved = Library::defaultLibrary();
    EXPECT_FALSE(unsaved->isManaged());
    EXPECT_EQ(unsaved->name(), QStringLiteral("pictures"));

    sql(realm->handle(), "DROP TRIGGER refuse");
    // With the trigger dropped, the next call stores the library, and a count of one shows the
    // failed insert left nothing behind.
    const LibraryPtr stored = Library::defaultLibrary();
    EXPECT_TRUE(stored->isManaged());
    EXPECT_EQ(realm->objects<Library>().size(), 1);
}

TEST(Library, AddAndRemoveKeepTheCountInStep)
{
    ScopedRealm realm;
    const LibraryPtr library = Library::defaultLibrary();
    // The spy records the arguments of each changed signal: a type name and the ids it touched.
    QSignalSpy changed(realm.realm(), &RealmManager::changed);

    const PhotoPtr a = photo(QStringLiteral("a"), QStringLiteral("random"));
    a->setStatus(QStringLiteral("pending"));
    ASSERT_TRUE(library->addPhoto(a));
    EXPECT_TRUE(a->isManaged());
    ASSERT_TRUE(library->addPhotos({photo(QStringLiteral("b")), photo(QStringLiteral("c")), photo(QStringLiteral("d"))}));
    EXPECT_EQ(ids(library->photos()), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(library->photosCount(), 4);
    // Adding photos reports the library itself as changed.
    EXPECT_TRUE(changed.contains(QVariantList{QStringLiteral("Library"), QStringList{library->id()}}));

    // Re-adding an unmanaged copy overwrites the stored photo but adds no second entry.
    ASSERT_TRUE(library->addPhoto(a->unmanagedCopy()));
    // a was stored as pending and now reads active, so adding the copy writes status onto the
    // stored record.
    EXPECT_EQ(a->status(), QStringLiteral("active"));
    // Re-adding a stored photo that is listed changes nothing.
    ASSERT_TRUE(library->addPhoto(a));
    EXPECT_EQ(library->photosCount(), 4);
    EXPECT_EQ(library->photos().size(), 4);
    // A photo without an id goes nowhere.
    EXPECT_FALSE(library->addPhoto(std::make_shared<Photo>()));
    EXPECT_EQ(library->photosCount(), 4);

    // "zz" is not stored at all, yet the call still succeeds and removes c and a, leaving b and d
    // in their order.
    ASSERT_TRUE(library->removePhotos({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("zz")}));
    EXPECT_EQ(ids(library->photos()), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    EXPECT_EQ(library->photosCount(), 2);
    EXPECT_TRUE(Photo::photosWithIds({QStringLiteral("a"), QStringLiteral("c")}).isEmpty());
    // The object a that the test still holds is invalidated once its record is deleted.
    EXPECT_TRUE(a->isInvalidated());

    // An id that is not listed leaves the list alone but still deletes the stored photo.
    ASSERT_TRUE(realm->write([&] { realm->add(photo(QStringLiteral("loose"))); }));
    ASSERT_TRUE(library->removePhoto(QStringLiteral("loose")));
    EXPECT_EQ(library->photosCount(), 2);
    EXPECT_TRUE(Photo::photosWithIds({QStringLiteral("loose")}).isEmpty());

    ASSERT_TRUE(library->removePhoto(QStringLiteral("b")));
    EXPECT_EQ(ids(library->photos()), QStringList{QStringLiteral("d")});
    EXPECT_EQ(library->photosCount(), 1);
    // The remaining photo's library backlink leads to the same library object.
    EXPECT_EQ(realm->object<Photo>(QStringLiteral("d"))->library().first(), library);
}

TEST(Library, RandomPicksLeaveOutRandomAndExcludedPhotos)
{
    ScopedRealm realm;
    const LibraryPtr library = Library::defaultLibrary();
    ASSERT_TRUE(library->addPhotos({photo(QStringLiteral("r"), QStringLiteral("random")), photo(QStringLiteral("x")), photo(QStringLiteral("p1")), photo(QStringLiteral("p2"), QStringLiteral("locally")),
                                    photo(QStringLiteral("p3"), QStringLiteral("web"))}));
    const QSet<QString> eligible{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")};

    // Each pick asks for count photos, leaves out "x" and returns the ids as a set, since the
    // draw's order is random.
    const auto pick = [&](int count) {
        const QStringList got = ids(library->randomPhotos(count, {QStringLiteral("x")}));
        return QSet<QString>(got.cbegin(), got.cend());
    };
    // Asking for ten returns all three eligible photos: "r" has type random and "x" is excluded,
    // which leaves p1, p2 and p3.
    EXPECT_EQ(pick(10), eligible);
    EXPECT_EQ(pick(3), eligible);
    EXPECT_TRUE(pick(0).isEmpty());
    // Two picks give two distinct eligible ids, so no photo is drawn twice.
    EXPECT_EQ(pick(2).size(), 2);
    EXPECT_TRUE(pick(2).subtract(eligible).isEmpty());

    // Every eligible photo can come first.
    QSet<QString> firsts;
    // With three eligible photos, 200 draws that all miss one of them is vanishingly unlikely, so
    // a fixed first pick would show up here.
    for (int i = 0; i < 200; ++i)
        firsts += pick(1);
    EXPECT_EQ(firsts, eligible);
}

TEST(Library, UpsertStampsTheLibrary)
{
    ScopedRealm realm;
    // The fake clock makes currentDate predictable, so updatedAt can be compared exactly after
    // time moves 60 seconds past creation.
    ScopedFakeTime time;
    const LibraryPtr library = Library::defaultLibrary();
    time.clock().advanceMs(60'000);
    // An empty field map still stamps updatedAt and leaves the name as it was.
    ASSERT_TRUE(library->upsertLibrary({}));
    EXPECT_EQ(library->updatedAt(), Clock::shared()->currentDate());
    EXPECT_EQ(library->name(), QStringLiteral("pictures"));
}

// Taking photos out is one write: observers see one commit, and a write that fails (the records
// cannot be deleted) leaves the entries, the count and the records as they were.
TEST(Library, RemovingIsOneWriteThatFailsWhole)
{
    const struct {
        const char *what;
        std::function<bool(Library &)> remove;
        QStringList left;
    } cases[] = {
        {"one photo", [](Library &l) { return l.removePhoto(QStringLiteral("b")); }, {QStringLiteral("a"), QStringLiteral("c")}},
        {"several photos", [](Library &l) { return l.removePhotos({QStringLiteral("c"), QStringLiteral("a")}); }, {QStringLiteral("b")}},
    };
    const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (const auto &c : cases) {
        // Each case runs twice in a fresh realm: once normally and once with deletes of Photo
        // records refused by a trigger.
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (refused ? ", the delete refused" : ""));
            ScopedRealm realm;
            const LibraryPtr library = Library::defaultLibrary();
            ASSERT_TRUE(library->addPhotos({photo(QStringLiteral("a")), photo(QStringLiteral("b")), photo(QStringLiteral("c"))}));
            if (refused)
                sql(realm->handle(), "CREATE TEMP TRIGGER refuse BEFORE DELETE ON Photo BEGIN SELECT RAISE(ABORT, 'no room'); END");
            QSignalSpy commits(realm.realm(), &RealmManager::committed);
            // remove returns true only when the write went through. A refused delete gives false
            // and emits no committed signal.
            EXPECT_EQ(c.remove(*library), !refused);
            EXPECT_EQ(commits.size(), refused ? 0 : 1);
            // After a refused delete, all three photos are still listed, counted and stored, so
            // the change to the list was rolled back together with the records.
            const QStringList listed = refused ? all : c.left;
            EXPECT_EQ(ids(library->photos()), listed);
            EXPECT_EQ(library->photosCount(), listed.size());
            EXPECT_EQ(ids(realm->objects<Photo>()), listed);
        }
    }
}
