#include "QtPrinters.h"

#include "Clock.h"
#include "DownloadedFile.h"
#include "DownloadedPicture.h"
#include "LIST.h"
#include "Library.h"
#include "Photo.h"
#include "RealmManager.h"
#include "ScopedRealm.h"
#include "DatabaseFile.h"
#include "DamagedDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
// Runs one statement and fails the test with SQLite's message on error; because ASSERT_ returns
// only from this helper, the caller carries on after a failure.
void sql(sqlite3 *db, const char *statement)
{
    char *message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, &message), SQLITE_OK) << message;
}

QStringList column(sqlite3 *db, const char *query)
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, query, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

// Empty when the path cannot be opened for reading.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An unmanaged 800×600 photo; when no type is given it stays a null QString.
PhotoPtr photo(const QString &id, const QString &type = {})
{
    return Photo::make({.id = id, .type = type, .width = 800, .height = 600});
}
} // namespace

TEST(RealmManager, CompactsOnlyFilesOverOneMiBLessThanHalfUsed)
{
    // Compaction needs more than 1 MiB in total and less than half of it used: 1048577 bytes with
    // 524288 used qualifies, while 2097152 with exactly 1048576 used does not.
    const struct { qint64 total, used; bool compact; } cases[] = {
        {1'048'576, 0, false},         // exactly 1 MiB: never
        {1'048'577, 524'288, true},    // just under half used
        {2'097'152, 1'048'576, false}, // exactly half: no
        {2'097'152, 1'048'575, true},
        {8'192, 0, false},             // a new file
    };
    for (const auto &c : cases)
        EXPECT_EQ(RealmManager::shouldCompact(c.total, c.used), c.compact) << c.total << " " << c.used;
}

TEST(RealmManager, CompactsAMostlyEmptyFileWhenOpened)
{
    ScopedRealm realm;
    // About 4000 characters of heading on each of 1000 photos pushes the file past 4 MB.
    const QString filler(4000, u'x');
    ASSERT_TRUE(realm->write([&] {
        for (int i = 0; i < 1000; ++i) {
            const PhotoPtr p = photo(QString::number(i));
            p->setHeading(filler);
            realm->add(p);
        }
    }));
    // Deleting every photo leaves the pages allocated, so the file stays large but nearly empty.
    ASSERT_TRUE(realm->write([&] { realm->remove(realm->objects<Photo>()); }));
    // The file's size as SQLite counts it, page_count times page_size, read through the open
    // handle.
    const auto fileBytes = [&] {
        sqlite3 *db = realm->handle();
        return column(db, "PRAGMA page_count").value(0).toLongLong() * column(db, "PRAGMA page_size").value(0).toLongLong();
    };
    const qint64 before = fileBytes();
    ASSERT_GT(before, 4'000'000);
    // Reopening runs the compaction check, which a file of over 4 MB with almost nothing used
    // passes.
    realm.reopen();
    EXPECT_LT(fileBytes(), 200'000);
}

TEST(RealmManager, NewFileIsCreatedAtTheCurrentVersion)
{
    ScopedRealm realm;
    // A fresh path gets a file at user_version 2 that holds no lists.
    EXPECT_EQ(column(realm->handle(), "PRAGMA user_version"), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(QFile::exists(realm.path()));
    EXPECT_TRUE(realm->objects<LIST>().isEmpty());
}

TEST(RealmManager, MigratesTheListsOfOlderFiles)
{
    // Files below version 2 get every list's type set to photos, whatever they held; a version 2
    // file keeps web and webapp.
    const struct { int version; bool typeColumn; QStringList expected; } cases[] = {
        {1, false, {QStringLiteral("photos"), QStringLiteral("photos"), QStringLiteral("photos")}}, // the column is added, then filled
        {0, true, {QStringLiteral("photos"), QStringLiteral("photos"), QStringLiteral("photos")}},
        {1, true, {QStringLiteral("photos"), QStringLiteral("photos"), QStringLiteral("photos")}},
        {2, true, {QStringLiteral("web"), QStringLiteral("webapp"), QStringLiteral("photos")}}, // current files keep their types
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.realm"));
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // An older file: no "type" column perhaps, and a column we no longer know.
        sql(db, c.typeColumn
                ? "CREATE TABLE LIST(_key INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL DEFAULT '',"
                  " type TEXT NOT NULL DEFAULT '', link TEXT, position INTEGER NOT NULL DEFAULT 0, description TEXT)"
                : "CREATE TABLE LIST(_key INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL DEFAULT '',"
                  " link TEXT, position INTEGER NOT NULL DEFAULT 0, description TEXT)");
        // Positions 3, 1 and 2 differ from insertion order, so the names A, B, C read back below
        // show that lists come in stored order, not by position.
        sql(db, c.typeColumn ? "INSERT INTO LIST(id, name, type, position) VALUES ('a', 'A', 'web', 3),"
                               " ('b', 'B', 'webapp', 1), ('c', 'C', 'photos', 2)"
                             : "INSERT INTO LIST(id, name, position) VALUES ('a', 'A', 3), ('b', 'B', 1), ('c', 'C', 2)");
        // Sets the file's version, which decides whether the open migrates it.
        sql(db, QByteArray("PRAGMA user_version = " + QByteArray::number(c.version)).constData());
        sqlite3_close(db);

        RealmManager::OpenResult opened = RealmManager::open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        QStringList types, names;
        // Types and names are collected in the order objects<LIST>() returns them.
        for (const ListPtr &list : opened.value()->objects<LIST>())
            types << list->type(), names << list->name();
        EXPECT_EQ(types, c.expected) << "version " << c.version;
        EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        // Every file ends at version 2 after opening.
        EXPECT_EQ(column(opened.value()->handle(), "PRAGMA user_version"), QStringList{QStringLiteral("2")});
        // The migrated file takes new lists; the unknown column stays unused.
        EXPECT_TRUE(opened.value()->write([&] { opened.value()->add(LIST::make(QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("web"), {}, 4)); }));
    }
}

// A file from before downloads were recorded gains their table when it opens, at the same
// version (so that the build that wrote it can still open it), and keeps its photos.
TEST(RealmManager, AFileFromBeforeDownloadRecordsGainsTheirTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.realm"));
    {
        RealmManager::OpenResult opened = RealmManager::open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        ASSERT_TRUE(opened.value()->write([&] { opened.value()->add(Photo::make({.id = QStringLiteral("p1")})); }));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Dropping the table makes the file look like one written before downloads were recorded,
    // while still at version 2.
    sql(db, "DROP TABLE DownloadedPicture");
    sqlite3_close(db);

    RealmManager::OpenResult opened = RealmManager::open(path);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    RealmManager &realm = *opened.value();
    // The table is recreated without raising the version.
    EXPECT_EQ(column(realm.handle(), "PRAGMA user_version"), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(realm.object<Photo>(QStringLiteral("p1")));
    EXPECT_FALSE(realm.object<DownloadedPicture>(QStringLiteral("p1"))) << "downloaded before records were kept";

    // Device and inode numbers past the signed range come back as they went in.
    const FileIdentity identity{0xFFFF'FFFF'0000'0001ULL, 0x8000'0000'0000'0002ULL, 12345, 1'700'000'000'123'456'789LL};
    const DownloadedPicturePtr record = DownloadedPicture::make(QStringLiteral("p1"));
    record->setFile(dir.filePath(QStringLiteral("p1.heic")), identity);
    ASSERT_TRUE(realm.write([&] { realm.add(record); }));
    const DownloadedPicturePtr read = realm.object<DownloadedPicture>(QStringLiteral("p1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->file(), dir.filePath(QStringLiteral("p1.heic")));
    // The identity is compared as a whole, so every field, device and inode included, must come
    // back exactly as written.
    EXPECT_TRUE(read->identity() == identity);
    const DownloadedFilePtr file = DownloadedFile::make(QStringLiteral("p1"), dir.filePath(QStringLiteral("p1.heic")), identity);
    ASSERT_TRUE(realm.write([&] { realm.add(file); }));
    const DownloadedFilePtr readFile = realm.object<DownloadedFile>(dir.filePath(QStringLiteral("p1.heic")));
    ASSERT_TRUE(readFile);
    EXPECT_EQ(readFile->photoId(), QStringLiteral("p1"));
    EXPECT_TRUE(readFile->identity() == identity);
    // holds() compares against the file on disk, and nothing exists at this path.
    EXPECT_FALSE(readFile->holds()) << "no such file";
}

// The file that a build from before per-file download records stored for a photo (the latest,
// the one its DownloadedPicture names) is the photo's file when the database opens: a file from
// before, one that such a build stored since in another folder, and one it stored anew at a
// recorded path. Files recorded before stay recorded; a photo whose download stored no file has
// none.
TEST(RealmManager, DownloadsRecordedByAnOlderBuildBecomeTheirFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.realm"));
    const QString inA = dir.filePath(QStringLiteral("A/p1.heic"));
    const QString inB = dir.filePath(QStringLiteral("B/p1.heic"));
    const auto write = [](const QString &file, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    // What an older build does with the file: record its photo's latest download.
    const auto olderBuildStores = [&](const char *photoId, const QString &file, bool withTable) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Without the table, the file is as a build that never had DownloadedFile leaves it; with
        // it, that build wrote into a file a newer build had already opened.
        if (!withTable)
            sql(db, "DROP TABLE IF EXISTS DownloadedFile");
        const std::optional<FileIdentity> identity = FileIdentity::of(file);
        // Device and inode are written as signed 64-bit numbers; a missing identity writes NULLs,
        // as a download that stored nothing leaves.
        const QByteArray values = identity
            ? QStringLiteral("'%1', %2, %3, %4, %5").arg(file).arg(qint64(identity->device)).arg(qint64(identity->inode))
                  .arg(identity->size).arg(identity->modifiedNs).toUtf8()
            : QByteArray("NULL, NULL, NULL, NULL, NULL");
        // INSERT OR REPLACE keeps one row per photo id, so only the photo's latest download stays
        // recorded.
        const QByteArray insert = "INSERT OR REPLACE INTO DownloadedPicture (id, file, device, inode, size, modifiedNs)"
                                  " VALUES ('" + QByteArray(photoId) + "', " + values + ")";
        sql(db, insert.constData());
        sqlite3_close(db);
    };
    // Each call opens the database anew, so each opening converts the DownloadedPicture rows it
    // finds.
    const auto opened = [&] {
        RealmManager::OpenResult realm = RealmManager::open(path);
        EXPECT_TRUE(realm.ok()) << realm.error().toStdString();
        return std::move(realm).value();
    };
    // Lists each record as photo:folder, marked (gone) when holds() fails, sorted so the
    // comparison does not depend on stored order.
    const auto files = [](RealmManager &realm) {
        QStringList out;
        for (const DownloadedFilePtr &file : realm.objects<DownloadedFile>())
            out << file->photoId() + u':' + QFileInfo(file->path()).dir().dirName() + (file->holds() ? u"" : u" (gone)");
        out.sort();
        return out;
    };
    // Creates the file at the current version before the older build writes into it.
    opened();
    write(inA, "first");
    olderBuildStores("p1", inA, false);
    olderBuildStores("p2", QString(), false); // its download began, stored nothing
    // The file in A becomes p1's file; p2, which stored nothing, gets none.
    EXPECT_EQ(files(*opened()), QStringList{QStringLiteral("p1:A")}) << "a file from before";

    write(inB, "in another folder");
    // p1's latest download is now in B, and the record for A from before stays.
    olderBuildStores("p1", inB, true);
    EXPECT_EQ(files(*opened()), (QStringList{QStringLiteral("p1:A"), QStringLiteral("p1:B")})) << "stored since";

    // Rewriting A changes its identity, so its record reports (gone) until the older build records
    // A again.
    write(inA, "downloaded anew at its old path");
    EXPECT_EQ(files(*opened()), (QStringList{QStringLiteral("p1:A (gone)"), QStringLiteral("p1:B")}));
    olderBuildStores("p1", inA, true);
    EXPECT_EQ(files(*opened()), (QStringList{QStringLiteral("p1:A"), QStringLiteral("p1:B")}));
    EXPECT_EQ(column(opened()->handle(), "PRAGMA user_version"), QStringList{QStringLiteral("2")});
}

TEST(RealmManager, FilesItCannotUseAreLeftUntouched)
{
    // Not a database: 8192 bytes of one filler byte.
    const auto garbage = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(8192, '\x5a'));
    };
    // A real database whose user_version, 3, is above the current 2.
    const auto newer = [](const QString &path) {
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sql(db, "CREATE TABLE Photo(id TEXT)");
        sql(db, "PRAGMA user_version = 3");
        sqlite3_close(db);
    };
    const auto folder = [](const QString &path) { QDir().mkpath(path); };
    const struct { const char *name; std::function<void(const QString &)> make; const char *reason; } cases[] = {
        {"damaged", garbage, "file is not a database"},
        {"newer", newer, "newer version of Orvane"},
        {"folder", folder, "not a file"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.realm"));
        c.make(path);
        const QByteArray before = contents(path);
        // Snapshot of the folder, hidden names included, so any file the open leaves behind would
        // show up.
        const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        const RealmManager::OpenResult opened = RealmManager::open(path);
        EXPECT_FALSE(opened.ok()) << c.name;
        // The error names the path and the case's reason, for example "file is not a database".
        EXPECT_TRUE(opened.error().contains(path)) << opened.error().toStdString();
        EXPECT_TRUE(opened.error().contains(QLatin1String(c.reason))) << opened.error().toStdString();
        EXPECT_EQ(contents(path), before) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entries) << c.name;
    }
}

TEST(RealmManagerDeathTest, ADamagedDatabaseStopsTheApplicationWithAMessage)
{
    // The threadsafe style runs the death test in a re-executed copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Uses the default path because shared() opens that file.
    const QString path = RealmManager::defaultPath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("not a database, but the user's only copy of one").repeated(100));
    file.close();
    const QByteArray before = contents(path);

    // shared() must exit with code 1 and print a message naming the file, the reason and that the
    // file is left as it is.
    EXPECT_EXIT(RealmManager::shared(), testing::ExitedWithCode(1),
                "Orvane cannot open its database .*default.realm.*file is not a database.*left as it is");
    // The bytes are unchanged after the failed open.
    EXPECT_EQ(contents(path), before);
    // The default path is outside any temporary folder, so the test removes it itself.
    QFile::remove(path);
}

TEST(RealmManager, AddOverwritesEveryFieldAndKeepsLibraryMembership)
{
    ScopedRealm realm;
    const PhotoPtr first = photo(QStringLiteral("p"), QStringLiteral("random"));
    first->setStatus(QStringLiteral("pending"));
    first->setHeading(QStringLiteral("Dunes"));
    first->setIsAd(true);
    const LibraryPtr library = Library::defaultLibrary();
    // addPhoto stores the photo and ties it to the default library.
    ASSERT_TRUE(library->addPhoto(first));

    const auto replacement = std::make_shared<Photo>(); // defaults everywhere but the id
    replacement->setId(QStringLiteral("p"));
    // add() with an existing id replaces every field with the new object's values, defaults
    // included, but keeps the library link.
    ASSERT_TRUE(realm->write([&] { realm->add(replacement); }));

    EXPECT_TRUE(replacement->isManaged());
    // The replacement object is bound to the same record as first.
    EXPECT_TRUE(replacement->isSameObject(*first));
    const PhotoPtr stored = realm->object<Photo>(QStringLiteral("p"));
    EXPECT_TRUE(stored->type().isNull());
    EXPECT_TRUE(stored->heading().isNull());
    // The status default, active, replaces the old pending.
    EXPECT_EQ(stored->status(), QStringLiteral("active"));
    EXPECT_FALSE(stored->isAd());
    EXPECT_EQ(stored->width(), 0);
    ASSERT_EQ(library->photos().size(), 1);
    EXPECT_TRUE(library->photos().first()->isSameObject(*stored));
    EXPECT_EQ(library->photosCount(), 1);
    EXPECT_EQ(stored->library().size(), 1);
}

TEST(RealmManager, CreateWritesOnlyTheNamedFieldsThatDiffer)
{
    ScopedRealm realm;
    const PhotoPtr p = photo(QStringLiteral("p"));
    p->setHeading(QStringLiteral("Dunes"));
    ASSERT_TRUE(realm->write([&] { realm->add(p); }));
    // Record which columns each UPDATE really writes.
    sql(realm->handle(), "CREATE TEMP TABLE written(name TEXT)");
    for (const char *column : {"heading", "status", "updatedAt", "width"}) {
        const QByteArray trigger = QByteArray("CREATE TEMP TRIGGER w_") + column + " AFTER UPDATE OF \"" + column
            + "\" ON Photo BEGIN INSERT INTO written VALUES ('" + column + "'); END";
        sql(realm->handle(), trigger.constData());
    }
    const QDateTime later = p->updatedAt().addSecs(60);
    QSignalSpy changed(realm.realm(), &RealmManager::changed);
    QSignalSpy committed(realm.realm(), &RealmManager::committed);
    qsizetype changesWhenCommitted = -1;
    // Records how many changed signals had arrived when committed fires, to check their order.
    QObject::connect(realm.realm(), &RealmManager::committed, [&] { changesWhenCommitted = changed.size(); });

    ASSERT_TRUE(realm->write([&] {
        // heading and status match their stored values, so only updatedAt differs and should be
        // written.
        realm->create<Photo>({{QStringLiteral("id"), QStringLiteral("p")}, {QStringLiteral("heading"), QStringLiteral("Dunes")}, {QStringLiteral("updatedAt"), later}, {QStringLiteral("status"), QStringLiteral("active")}});
    }));

    EXPECT_EQ(column(realm->handle(), "SELECT name FROM written"), QStringList{QStringLiteral("updatedAt")});
    EXPECT_EQ(p->updatedAt(), later);
    EXPECT_EQ(p->heading(), QStringLiteral("Dunes"));
    // width was not named, so it keeps 800.
    EXPECT_EQ(p->width(), 800);
    ASSERT_EQ(changed.size(), 1);
    // changed carries the table name and the ids written.
    EXPECT_EQ(changed.at(0), (QVariantList{QStringLiteral("Photo"), QStringList{QStringLiteral("p")}}));
    EXPECT_EQ(committed.size(), 1);
    EXPECT_EQ(changesWhenCommitted, 1) << "told after the changes";

    // A new id makes a record from the values and defaults.
    ASSERT_TRUE(realm->write([&] { realm->create<Photo>({{QStringLiteral("id"), QStringLiteral("n")}, {QStringLiteral("type"), QStringLiteral("random")}}); }));
    const PhotoPtr made = realm->object<Photo>(QStringLiteral("n"));
    EXPECT_EQ(made->type(), QStringLiteral("random"));
    // Unnamed fields take their defaults, for example status active.
    EXPECT_EQ(made->status(), QStringLiteral("active"));
}

TEST(RealmManager, AFailedWriteIsReportedAndStoresNothing)
{
    ScopedRealm realm;
    // The storage refuses one record part-way through the transaction (think: disk full).
    sql(realm->handle(), "CREATE TEMP TRIGGER refuse BEFORE INSERT ON Photo WHEN NEW.id = 'bad'"
                         " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const PhotoPtr good = photo(QStringLiteral("good"));
    const PhotoPtr bad = photo(QStringLiteral("bad"));
    QSignalSpy changed(realm.realm(), &RealmManager::changed);
    QSignalSpy committed(realm.realm(), &RealmManager::committed);

    // The trigger aborts on bad after good was inserted, so the whole transaction is undone.
    EXPECT_FALSE(realm->write([&] {
        realm->add(good);
        realm->add(bad);
    }));

    EXPECT_TRUE(realm->objects<Photo>().isEmpty());
    EXPECT_FALSE(good->isManaged()); // back to the plain value it was, values intact
    EXPECT_FALSE(good->isInvalidated());
    EXPECT_EQ(good->width(), 800);
    // A write that was undone emits neither signal.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(committed.size(), 0);
    // The database goes on working.
    EXPECT_TRUE(realm->write([&] { realm->add(good); }));
    EXPECT_TRUE(good->isManaged());
}

TEST(RealmManager, RefusesWhatWouldBreakAWrite)
{
    ScopedRealm realm;
    const PhotoPtr stored = photo(QStringLiteral("p"));
    ASSERT_TRUE(realm->write([&] { realm->add(stored); }));

    // Each block breaks one rule inside write(); write() must return false and leave the single
    // stored photo as it was.
    const struct { const char *name; std::function<void()> block; } cases[] = {
        {"photo without id", [&] { realm->add(std::make_shared<Photo>()); }},
        {"empty id after a good add", [&] { realm->add(photo(QStringLiteral("x"))), realm->create<Photo>({{QStringLiteral("id"), QStringLiteral("")}}); }},
        {"create without id", [&] { realm->create<Photo>({{QStringLiteral("heading"), QStringLiteral("x")}}); }},
        {"unknown field", [&] { realm->create<Photo>({{QStringLiteral("id"), QStringLiteral("p")}, {QStringLiteral("nope"), 1}}); }},
        {"wrong value type", [&] { realm->create<Photo>({{QStringLiteral("id"), QStringLiteral("p")}, {QStringLiteral("isAd"), QStringLiteral("yes")}}); }},
        {"changed id", [&] { stored->setId(QStringLiteral("q")); }},
        {"nested write", [&] { realm->write([] {}); }},
        {"deleting an unmanaged photo", [&] { realm->remove(*photo(QStringLiteral("z"))); }},
    };
    for (const auto &c : cases) {
        // Each case runs in a separate write(), so one refused block does not affect the next.
        EXPECT_FALSE(realm->write(c.block)) << c.name;
        EXPECT_EQ(realm->objects<Photo>().size(), 1) << c.name;
        // The changed-id case must not rename the stored record.
        EXPECT_EQ(stored->id(), QStringLiteral("p")) << c.name;
    }
    // Outside a write a stored record does not change.
    stored->setHeading(QStringLiteral("outside"));
    EXPECT_TRUE(stored->heading().isNull());
}

TEST(RealmManager, StoredRecordsAreLiveAcrossObjects)
{
    ScopedRealm realm;
    const PhotoPtr added = photo(QStringLiteral("p"));
    ASSERT_TRUE(realm->write([&] { realm->add(added); }));
    const PhotoPtr held = realm->objects<Photo>().first();
    EXPECT_EQ(held, added); // one object per record while it is held

    // Writes through another object, through create() and through a fresh database handle's
    // lookup all show in the object a view holds.
    const auto other = std::make_shared<Photo>();
    other->setId(QStringLiteral("p"));
    other->setHeading(QStringLiteral("via add"));
    ASSERT_TRUE(realm->write([&] { realm->add(other); }));
    EXPECT_EQ(held->heading(), QStringLiteral("via add"));
    // upsertPhoto writes through the held object itself.
    ASSERT_TRUE(held->upsertPhoto({{QStringLiteral("status"), QStringLiteral("pending")}}));
    EXPECT_EQ(held->status(), QStringLiteral("pending"));
    // Setting a field on another object for the same record inside write() updates held too.
    ASSERT_TRUE(realm->write([&] { other->setWidth(1200); }));
    EXPECT_EQ(held->width(), 1200);
    EXPECT_TRUE(held->cardSize().has_value());

    QSignalSpy changed(realm.realm(), &RealmManager::changed);
    // Deleting the record invalidates the held object; its derived values and library links become
    // empty.
    ASSERT_TRUE(Photo::deletePhoto(QStringLiteral("p")));
    EXPECT_TRUE(held->isInvalidated());
    EXPECT_FALSE(held->isManaged());
    EXPECT_FALSE(held->cardSize());
    EXPECT_FALSE(held->blurSize());
    EXPECT_TRUE(held->localFileURL().isEmpty());
    EXPECT_TRUE(held->localThumbFileURL().isEmpty());
    EXPECT_TRUE(held->library().isEmpty());
    EXPECT_EQ(held->id(), QStringLiteral("p")); // the last values stay readable
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0), (QVariantList{QStringLiteral("Photo"), QStringList{QStringLiteral("p")}}));
}

TEST(RealmManager, QueriesTreatAbsentValuesAsTheObjectDatabaseDoes)
{
    ScopedRealm realm;
    ASSERT_TRUE(realm->write([&] {
        // a gets a null type, not an empty one, so the cases below can test an absent value.
        for (const auto &[id, type] : {std::pair{"b", "random"}, {"a", ""}, {"c", "locally"}})
            realm->add(photo(QString::fromLatin1(id), type[0] ? QString::fromLatin1(type) : QString()));
    }));
    const auto ids = [&](const Predicate &where) {
        QStringList out;
        for (const PhotoPtr &p : realm->objects<Photo>(where))
            out << p->id();
        return out;
    };
    // notEqual keeps records with no value; IN returns records in stored order whatever order its
    // list has, ignores ids that do not exist, and matches nothing when the list is empty.
    const struct { const char *name; Predicate where; QStringList expected; } cases[] = {
        {"all, in stored order", {}, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}},
        {"type == random", Predicate::equal(QStringLiteral("type"), QStringLiteral("random")), {QStringLiteral("b")}},
        {"type != random keeps no type", Predicate::notEqual(QStringLiteral("type"), QStringLiteral("random")), {QStringLiteral("a"), QStringLiteral("c")}},
        {"type == absent", Predicate::equal(QStringLiteral("type"), {}), {QStringLiteral("a")}},
        {"id IN, stored order", Predicate::in(QStringLiteral("id"), {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("zz")}), {QStringLiteral("b"), QStringLiteral("c")}},
        {"NOT id IN", !Predicate::in(QStringLiteral("id"), {QStringLiteral("c")}), {QStringLiteral("b"), QStringLiteral("a")}},
        {"empty IN", Predicate::in(QStringLiteral("id"), {}), {}},
        {"and", Predicate::notEqual(QStringLiteral("type"), QStringLiteral("random")) && !Predicate::in(QStringLiteral("id"), {QStringLiteral("a")}), {QStringLiteral("c")}},
        {"unknown field", Predicate::equal(QStringLiteral("nope"), 1), {}},
    };
    // An unknown field yields no records rather than failing the query.
    for (const auto &c : cases)
        EXPECT_EQ(ids(c.where), c.expected) << c.name;
}

// Damage deep inside the file does not hold up opening; the whole-file read finds it, and finds
// nothing in a sound file, without changing either.
TEST(RealmManager, TheWholeFileReadFindsDamageThatOpeningDoesNotSee)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.realm"));
    {
        RealmManager::OpenResult opened = RealmManager::open(path);
        ASSERT_TRUE(opened.ok());
        // Fills the file so it has pages beyond the first ones that can be damaged.
        DamagedDatabase::fill(*opened.value());
    }
    // An empty reason means no damage was found.
    EXPECT_EQ(DatabaseFile::damage(path), QString());

    // Damages a page in the middle of the file, away from the pages opening reads.
    DamagedDatabase::damageMiddlePage(path);
    const QByteArray before = contents(path);

    const QString reason = DatabaseFile::damage(path);
    EXPECT_FALSE(reason.isEmpty());
    // Reading the whole file leaves its bytes unchanged.
    EXPECT_EQ(contents(path), before);
    RealmManager::OpenResult opened = RealmManager::open(path);
    EXPECT_TRUE(opened.ok()) << "opening reads only the first pages: " << opened.error().toStdString();
}
