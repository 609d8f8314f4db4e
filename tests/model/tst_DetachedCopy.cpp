/*
 * Tests the two ways of copying a stored record out of the realm. detachedCopy keeps stored values
 * such as filename and status, while unmanagedCopy drops some fields and resets others, as the
 * expected table lays out. Both copies report themselves unmanaged and stay readable after the
 * stored record changes or is deleted. A detached Library carries detached photos in stored order.
 * Deleting every LIST empties the stored record's URL, leaves a copy intact and frees identifiers
 * for reuse.
 */
#include "QtPrinters.h"

#include "DetachableObject.h"
#include "LIST.h"
#include "Library.h"
#include "Photo.h"
#include "ScopedRealm.h"

#include <gtest/gtest.h>

TEST(DetachedCopy, DetachedAndUnmanagedCopiesSideBySide)
{
    ScopedRealm realm;
    // Several fields get non-default values so that each copy's handling of them shows up.
    const PhotoPtr stored = Photo::make({.id = QStringLiteral("p"), .type = QStringLiteral("locally"), .filename = QStringLiteral("Beach.JPG"), .height = 900,
                                         .heading = QStringLiteral("Dunes"), .wpUrl = QStringLiteral("https://x.test/wp")});
    stored->setStatus(QStringLiteral("pending"));
    stored->setIsAd(true);
    ASSERT_TRUE(realm->write([&] { realm->add(stored); }));

    const PhotoPtr detached = stored->detachedCopy();
    const PhotoPtr unmanaged = stored->unmanagedCopy();
    // Turns an optional width into text, so an absent value and 0 stay distinguishable in the
    // table.
    const auto text = [](std::optional<qint64> v) { return v ? QString::number(*v) : QStringLiteral("absent"); };
    // The detached copy keeps filename, status and isAd, has an empty wpUrl and reports width 0.
    // The unmanaged copy has an empty filename, goes back to status active and isAd false, keeps
    // wpUrl and has no width. Both keep the heading.
    const struct { const char *field; QString detached, unmanaged, wantDetached, wantUnmanaged; } cases[] = {
        {"filename", detached->filename(), unmanaged->filename(), QStringLiteral("Beach.JPG"), {}},
        {"status", detached->status(), unmanaged->status(), QStringLiteral("pending"), QStringLiteral("active")},
        {"isAd", QString::number(detached->isAd()), QString::number(unmanaged->isAd()), QStringLiteral("1"), QStringLiteral("0")},
        {"wpUrl", detached->wpUrl(), unmanaged->wpUrl(), {}, QStringLiteral("https://x.test/wp")},
        {"width", text(detached->width()), text(unmanaged->width()), QStringLiteral("0"), QStringLiteral("absent")},
        {"heading", detached->heading(), unmanaged->heading(), QStringLiteral("Dunes"), QStringLiteral("Dunes")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.detached, c.wantDetached) << c.field;
        EXPECT_EQ(c.unmanaged, c.wantUnmanaged) << c.field;
    }
    EXPECT_FALSE(detached->isManaged());
    EXPECT_FALSE(unmanaged->isManaged());

    // Copies do not follow the stored record, and outlive it.
    ASSERT_TRUE(realm->write([&] { stored->setHeading(QStringLiteral("Changed")); }));
    // Deleting the stored photo must not invalidate the detached copy. The copy still shows the
    // heading from copy time and the same insertion time.
    ASSERT_TRUE(Photo::deletePhoto(QStringLiteral("p")));
    EXPECT_EQ(detached->heading(), QStringLiteral("Dunes"));
    EXPECT_FALSE(detached->isInvalidated());
    EXPECT_EQ(detached->insertedAt(), stored->insertedAt());
}

TEST(DetachedCopy, DetachedLibraryHoldsDetachedPhotosInOrder)
{
    ScopedRealm realm;
    const LibraryPtr library = Library::defaultLibrary();
    // Photos are added b before a, so the order check below tells stored order apart from sorting
    // by id.
    ASSERT_TRUE(library->addPhotos({Photo::make({.id = QStringLiteral("b")}), Photo::make({.id = QStringLiteral("a")})}));

    const LibraryPtr copy = library->detachedCopy();
    EXPECT_EQ(copy->id(), library->id());
    EXPECT_EQ(copy->photosCount(), 2);
    const QList<PhotoPtr> photos = copy->photos();
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos.at(0)->id(), QStringLiteral("b"));
    EXPECT_EQ(photos.at(1)->id(), QStringLiteral("a"));
    EXPECT_FALSE(photos.at(0)->isManaged());

    // The free detachedCopy over a list copies each photo, so the list survives removing both
    // photos from the library, and so does the earlier library copy.
    const QList<PhotoPtr> list = detachedCopy(library->photos());
    ASSERT_TRUE(library->removePhotos({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(list.size(), 2);
    EXPECT_FALSE(list.at(1)->isInvalidated());
    EXPECT_EQ(copy->photos().size(), 2);
}

TEST(DetachedCopy, ListRecordsAndTheirAddresses)
{
    ScopedRealm realm;
    // One list has a URL and one has none, so both outcomes of url() are checked.
    const ListPtr web = LIST::make(QStringLiteral("w"), QStringLiteral("Web"), QStringLiteral("web"), QStringLiteral("https://x.test/page"), 2);
    const ListPtr photos = LIST::make(QStringLiteral("p"), QStringLiteral("Photos"), QStringLiteral("photos"), {}, 1);
    ASSERT_TRUE(realm->write([&] {
        realm->add(web);
        realm->add(photos);
    }));
    EXPECT_EQ(web->url(), QUrl(QStringLiteral("https://x.test/page")));
    EXPECT_TRUE(photos->url().isEmpty());
    const ListPtr copy = web->detachedCopy();

    ASSERT_TRUE(realm->write([&] { LIST::deleteAll(realm.realm()); }));
    EXPECT_TRUE(realm->objects<LIST>().isEmpty());
    // Once deleted, the stored record's url() reads empty, while the copy keeps its URL and
    // position.
    EXPECT_TRUE(web->url().isEmpty()); // deleted
    EXPECT_EQ(copy->url(), QUrl(QStringLiteral("https://x.test/page")));
    EXPECT_EQ(copy->position(), 2);
    // With no lists it does nothing; the old identifiers can be stored again.
    ASSERT_TRUE(realm->write([&] { LIST::deleteAll(realm.realm()); }));
    ASSERT_TRUE(realm->write([&] { realm->add(LIST::make(QStringLiteral("w"), QStringLiteral("Web"), QStringLiteral("web"), {}, 2)); }));
    EXPECT_EQ(realm->objects<LIST>().size(), 1);
}
