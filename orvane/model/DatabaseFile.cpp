/*
 * Opens the SQLite file in a fixed order. It refuses a non-file or a read-only connection, then
 * reads the version and schema before any write. Next it sets foreign keys, WAL and sync mode,
 * compacts when RealmManager agrees, and creates or migrates tables in one transaction. Each
 * connection sits in a unique_ptr that closes it through SqlStatement::close, so every early
 * return closes it; open() releases it to the caller only on success. damage() uses a separate
 * read-only connection.
 */
#include "DatabaseFile.h"

#include "DatabaseSchema.h"
#include "DownloadedFile.h"
#include "DownloadedPicture.h"
#include "LIST.h"
#include "Library.h"
#include "Logging.h"
#include "Photo.h"
#include "RealmManager.h"
#include "SqlStatement.h"

#include <QFileInfo>

#include <memory>
#include <sqlite3.h>

namespace DatabaseFile {

namespace {
qint64 pragmaValue(sqlite3 *db, const char *pragma)
{
    SqlStatement statement(db, u"PRAGMA " % QLatin1String(pragma));
    return statement.next() ? statement.intValue(0) : 0;
}

void compactIfWorthIt(sqlite3 *db)
{
    const qint64 pageSize = pragmaValue(db, "page_size");
    // Sizes are in bytes. Example: 4096-byte pages, 1000 pages, 300 free gives a total of 4096000
    // and 2867200 used.
    const qint64 total = pragmaValue(db, "page_count") * pageSize;
    const qint64 used = total - pragmaValue(db, "freelist_count") * pageSize;
    qCDebug(lcDb).nospace() << "Realm total " << total << ", used " << used;
    if (!RealmManager::shouldCompact(total, used))
        return;
    QString error;
    // Runs before bringUpToDate opens its transaction, since SQLite's VACUUM cannot run inside
    // one.
    if (!execute(db, "VACUUM", &error))
        qCWarning(lcDb) << "DB: compaction failed:" << error; // the file stays as it was; go on
}

// The file's schema version, once the file reads as one of ours that this version understands.
Result<int> checkReadable(sqlite3 *db)
{
    SqlStatement version(db, QStringLiteral("PRAGMA user_version"));
    if (!version.next())
        return Failure{version.errorMessage()};
    const int storedVersion = int(version.intValue(0));
    if (storedVersion > DatabaseSchema::currentVersion)
        return Failure{QStringLiteral("it was written by a newer version of Orvane (schema version %1)").arg(storedVersion)};
    // The schema is read too: a file whose first pages are not a database fails here. Damage
    // further in is for damage(), which reads everything.
    SqlStatement schema(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    if (!schema.next())
        return Failure{schema.errorMessage()};
    return storedVersion;
}

Result<void> bringUpToDate(sqlite3 *db, int storedVersion)
{
    QString error;
    // IMMEDIATE takes the write lock at the start, so the migration cannot meet a lock conflict
    // halfway through.
    if (!execute(db, "BEGIN IMMEDIATE", &error))
        return Failure{error};
    const QList<const RecordSchema *> records{&Photo::schema(), &Library::schema(), &LIST::schema(),
                                             &DownloadedPicture::schema(), &DownloadedFile::schema()};
    // Checked inside the transaction, before any table is made; a new file then skips the data
    // migration steps.
    const Result<bool> newFile = DatabaseSchema::isEmpty(db);
    if (!newFile)
        error = newFile.error();
    else if (DatabaseSchema::migrate(db, records, storedVersion, *newFile, &error) && execute(db, "COMMIT", &error))
        return {};
    // Every failure path ends here. The rollback's own error is ignored so the first reason is
    // returned.
    execute(db, "ROLLBACK");
    return Failure{error};
}
} // namespace

QString damage(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, void (*)(sqlite3 *)> db(raw, &SqlStatement::close);
    if (rc != SQLITE_OK)
        return raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory");
    sqlite3_busy_timeout(db.get(), 2000);
    // quick_check(1) stops at the first problem and yields "ok" when there is none.
    SqlStatement check(db.get(), QStringLiteral("PRAGMA quick_check(1)"));
    if (!check.next())
        return check.errorMessage();
    if (check.textValue(0) != u"ok")
        return u"the file is damaged (" % check.textValue(0) % u')';
    return {};
}

bool execute(sqlite3 *db, const char *sql, QString *error)
{
    SqlStatement statement(db, QString::fromLatin1(sql));
    if (statement.exec())
        return true;
    if (error)
        *error = statement.errorMessage();
    return false;
}

Result<sqlite3 *> open(const QString &path)
{
    const QFileInfo info(path);
    // A missing path is allowed, since SQLITE_OPEN_CREATE makes the file.
    if (info.exists() && !info.isFile())
        return Failure{QStringLiteral("it is not a file")};
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    std::unique_ptr<sqlite3, void (*)(sqlite3 *)> db(raw, &SqlStatement::close);
    if (rc != SQLITE_OK)
        return Failure{raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory")};
    // SQLite can fall back to read-only without failing, so this is checked before anything
    // depends on writing.
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        return Failure{QStringLiteral("the file cannot be written")};
    sqlite3_busy_timeout(db.get(), 2000);

    const Result<int> storedVersion = checkReadable(db.get());
    if (!storedVersion)
        return Failure{storedVersion.error()};
    // WAL with NORMAL sync: a commit costs no flush to disk, and a crash never damages the file.
    QString error;
    // Setting WAL writes the file, which is why checkReadable comes first.
    if (!execute(db.get(), "PRAGMA foreign_keys = ON", &error) || !execute(db.get(), "PRAGMA journal_mode = WAL", &error)
        || !execute(db.get(), "PRAGMA synchronous = NORMAL", &error))
        return Failure{error};
    compactIfWorthIt(db.get());
    if (const Result<void> upToDate = bringUpToDate(db.get(), *storedVersion); !upToDate)
        return Failure{upToDate.error()};
    // Hands ownership to the caller; the unique_ptr no longer closes the connection.
    return db.release();
}

} // namespace DatabaseFile
