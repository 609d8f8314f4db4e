/*
 * Tests PhotoChanges, which gives each database one shared notifier through of() and calls back
 * the watcher registered for a photo id after commits that touch that photo. Watchers are
 * QObjects. They start with watch() and stop either through unwatch() or when the object is
 * destroyed. Calling watch() again for the same object moves it to the new photo. The tests make
 * commits through the RealmManager of a ScopedRealm and count the callbacks each watcher hears.
 */
#include "QtPrinters.h"

#include "Photo.h"
#include "PhotoChanges.h"
#include "RealmManager.h"
#include "ScopedRealm.h"

#include <QObject>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {
// Builds a 1600×900 photo with the given id and stores it in its own commit, so each later write
// in a test is a separate commit; a failed write is only recorded as a test failure and the photo
// is still returned.
PhotoPtr stored(RealmManager *realm, const QString &id)
{
    PhotoPtr p = Photo::make({.id = id, .width = 1600, .height = 900});
    EXPECT_TRUE(realm->write([&] { realm->add(p); }));
    return p;
}
} // namespace

// Each watcher hears the commits of its own photo only: written, deleted, several in one commit;
// a watcher that watches another photo, stops or ends hears nothing more of the first.
TEST(PhotoChanges, WatchersHearTheirOwnPhotoOnly)
{
    ScopedRealm realm;
    PhotoChanges *changes = PhotoChanges::of(realm.realm());
    EXPECT_EQ(PhotoChanges::of(realm.realm()), changes) << "one per database";
    const PhotoPtr a = stored(realm.realm(), QStringLiteral("a"));
    const PhotoPtr b = stored(realm.realm(), QStringLiteral("b"));
    const PhotoPtr c = stored(realm.realm(), QStringLiteral("c"));

    // Callback counts keyed by watcher name; an entry exists only once its watcher has been
    // called.
    std::map<std::string, int> heard;
    QObject first, second;
    auto third = std::make_unique<QObject>();
    changes->watch(&first, QStringLiteral("a"), [&] { ++heard["first"]; });
    changes->watch(&second, QStringLiteral("b"), [&] { ++heard["second"]; });
    // Two watchers on the same photo b: one commit on b must reach both.
    changes->watch(third.get(), QStringLiteral("b"), [&] { ++heard["third"]; });

    struct Step
    {
        const char *what;
        std::function<void()> commit;
        std::map<std::string, int> expected; // totals after the step
    };
    // Totals are cumulative: after b and c change in one commit, second and third are each at 1;
    // once second moves to c, a write of b raises only third, to 2.
    const std::vector<Step> steps{
        {"a written", [&] { ASSERT_TRUE(realm->write([&] { a->setIs5K(true); })); }, {{"first", 1}}},
        {"b and c in one commit", [&] { ASSERT_TRUE(realm->write([&] { b->setIs4K(true); c->setIs4K(true); })); },
         {{"first", 1}, {"second", 1}, {"third", 1}}},
        {"the second watches c now", [&] {
             changes->watch(&second, QStringLiteral("c"), [&] { ++heard["second"]; });
             ASSERT_TRUE(realm->write([&] { b->setIsPortial(true); }));
         }, {{"first", 1}, {"second", 1}, {"third", 2}}},
        {"the third ends", [&] {
             // Destroying the QObject must end its watch without any unwatch() call, so the
             // following write of b leaves third at 2.
             third.reset();
             ASSERT_TRUE(realm->write([&] { b->setIsPortial(false); }));
         }, {{"first", 1}, {"second", 1}, {"third", 2}}},
        {"c deleted", [&] { ASSERT_TRUE(Photo::deletePhoto(QStringLiteral("c"))); }, {{"first", 1}, {"second", 2}, {"third", 2}}},
        {"the first stops", [&] {
             // After unwatch() the write of a leaves first at 1.
             changes->unwatch(&first);
             ASSERT_TRUE(realm->write([&] { a->setIs5K(false); }));
         }, {{"first", 1}, {"second", 2}, {"third", 2}}},
    };
    for (const Step &step : steps) {
        step.commit();
        // Drops zero entries, so an expected map that leaves out a watcher also matches a count of
        // zero for it.
        std::erase_if(heard, [](const auto &entry) { return entry.second == 0; });
        EXPECT_EQ(heard, step.expected) << step.what;
    }
}

// A watcher's call may end another watcher of the same photo: that one is not called afterwards.
TEST(PhotoChanges, AWatcherEndedDuringACommitIsNotCalled)
{
    ScopedRealm realm;
    PhotoChanges *changes = PhotoChanges::of(realm.realm());
    const PhotoPtr a = stored(realm.realm(), QStringLiteral("a"));
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    int calls = 0;
    // Whichever watcher runs first destroys the other; the test does not rely on which one goes
    // first.
    changes->watch(first.get(), QStringLiteral("a"), [&] {
        ++calls;
        second.reset();
    });
    changes->watch(second.get(), QStringLiteral("a"), [&] {
        ++calls;
        first.reset();
    });
    ASSERT_TRUE(realm->write([&] { a->setIs5K(true); }));
    // Exactly one call: the destroyed watcher is skipped even though the same commit touched its
    // photo.
    EXPECT_EQ(calls, 1);
}
