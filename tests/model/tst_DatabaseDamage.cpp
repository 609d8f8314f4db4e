#include "QtPrinters.h"

#include "DamagedDatabase.h"
#include "LIST.h"
#include "Library.h"
#include "LogCapture.h"
#include "RealmManager.h"
#include "Shared.h"
#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Kept apart from the other database tests: the damage found ends the application's event loop.

namespace {
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList listIds(RealmManager &realm)
{
    QStringList ids;
    for (const ListPtr &list : realm.objects<LIST>())
        ids << list->id();
    return ids;
}
} // namespace

// Damage found by the whole-file read while the program runs: from that moment the handle takes
// no write, by whatever way it comes, and reports each refusal; the file and the write-ahead log
// (what this run wrote before) stay byte for byte, also once the handle is closed.
TEST(DatabaseDamage, FoundLaterTheHandleTakesNoWriteAndLeavesFileAndLogAsTheyAre)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(RealmManager::fileName));
    const QString log = path + u"-wal";
    {
        RealmManager::OpenResult earlier = RealmManager::open(path);
        ASSERT_TRUE(earlier.ok()) << earlier.error().toStdString();
        DamagedDatabase::fill(*earlier.value());
    }
    DamagedDatabase::damageMiddlePage(path);
    RealmManager::OpenResult opened = RealmManager::open(path);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    std::unique_ptr<RealmManager> realm = std::move(opened).value();
    Shared<RealmManager>::replace(realm.get());
    ASSERT_TRUE(realm->write([&] {
        realm->add(LIST::make(QStringLiteral("list-a"), QStringLiteral("Nature"), QStringLiteral("photos"), {}, 0));
    })) << "written before the damage is known";
    const ListPtr stored = realm->object<LIST>(QStringLiteral("list-a"));
    const QByteArray fileBefore = contents(path);
    const QByteArray logBefore = contents(log);
    ASSERT_FALSE(logBefore.isEmpty());

    LogCapture capture("orvane.db");
    QString told;
    bool readOnlyWhenTold = false;
    realm->checkForDamage([&](const QString &message) {
        told = message;
        readOnlyWhenTold = realm->isReadOnly();
    });
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, 60000));
    EXPECT_TRUE(readOnlyWhenTold) << "no write from the moment the damage is found";
    EXPECT_TRUE(told.contains(path) && told.contains(u"damaged") && told.contains(u"left as it is")) << told.toStdString();

    const struct
    {
        const char *way;
        std::function<bool()> write;
        bool logged = true; // SQLite's own refusal is the caller's to report
    } ways[] = {
        {"a write block", [&] { return realm->write([&] {
             realm->add(LIST::make(QStringLiteral("list-b"), QStringLiteral("Cities"), QStringLiteral("photos"), {}, 1));
         }); }},
        {"a field of a stored record", [&] { return realm->write([&] { stored->setName(QStringLiteral("Renamed")); }); }},
        {"deleting", [&] { return realm->write([&] { realm->remove(*stored); }); }},
        {"a photo into the library", [&] { return Library::defaultLibrary()->addPhoto(Photo::make({.id = QStringLiteral("new")})); }},
        {"SQL on the connection", [&] {
             return sqlite3_exec(realm->handle(), "INSERT INTO LIST (id, name, type) VALUES ('list-c', 'C', 'web')",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
         }, false},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        LogCapture::lines().clear();
        EXPECT_FALSE(w.write());
        EXPECT_EQ(listIds(*realm), QStringList{QStringLiteral("list-a")});
        EXPECT_EQ(stored->name(), QStringLiteral("Nature"));
        EXPECT_EQ(realm->object<Photo>(QStringLiteral("new")), nullptr);
        EXPECT_TRUE(contents(path) == fileBefore);
        EXPECT_TRUE(contents(log) == logBefore);
        EXPECT_EQ(LogCapture::starting(QStringLiteral("DB: write refused")).isEmpty(), !w.logged) << LogCapture::lines().join(u'\n').toStdString();
    }

    // The program ends: closing does not copy the log into the damaged file.
    Shared<RealmManager>::reset();
    realm.reset();
    EXPECT_TRUE(contents(path) == fileBefore) << "the file is kept byte for byte";
    EXPECT_TRUE(contents(log) == logBefore) << "and so is its write-ahead log";
}
