#pragma once

#include "Photo.h"
#include "RealmManager.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

// A database whose damage opening does not see: opening reads only the first pages, the
// whole-file read (DatabaseFile::damage) reads them all.
namespace DamagedDatabase {

// Stores enough photos for the file to reach well past its first pages, and empties the
// write-ahead log into the file.
inline void fill(RealmManager &realm)
{
    ASSERT_TRUE(realm.write([&] {
        for (int i = 0; i < 2000; ++i)
            realm.add(Photo::make({.id = QStringLiteral("photo-%1").arg(i), .heading = QString(200, u'h')}));
    }));
    ASSERT_EQ(sqlite3_exec(realm.handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
}

// Overwrites a page in the middle of the file, among the photos.
inline void damageMiddlePage(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 64 * 4096);
    file.seek(file.size() / 2 / 4096 * 4096);
    ASSERT_EQ(file.write(QByteArray(4096, '\x5a')), 4096);
}

} // namespace DamagedDatabase
