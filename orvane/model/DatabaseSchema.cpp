/*
 * Builds and updates tables from RecordSchema descriptions. migrate() makes each record's table
 * and adds its missing columns, then makes the Library_photos table and its index. For existing
 * files it runs the data steps, then stamps user_version. Identifiers go through quoted(), and
 * errors come back as text, so each step stops at the first failure and the caller rolls back.
 */
#include "DatabaseSchema.h"

#include "Logging.h"
#include "SqlStatement.h"

#include <QSet>

namespace DatabaseSchema {

namespace {
bool run(sqlite3 *db, const QString &sql, QString *error)
{
    SqlStatement statement(db, sql);
    if (statement.exec())
        return true;
    *error = statement.errorMessage();
    return false;
}

bool ensureTable(sqlite3 *db, const RecordSchema &schema, QString *error)
{
    // An INTEGER PRIMARY KEY column aliases SQLite's rowid, which numbers rows in insert order.
    QStringList columns{QStringLiteral("\"_key\" INTEGER PRIMARY KEY")};
    for (const RecordSchema::Field &f : schema.fields) {
        QString column = quoted(f.name) + u' ' + RecordSchema::columnDefinition(f);
        // In a created table, "id" is declared as unique, non-null text instead of its schema
        // definition.
        if (f.name == u"id")
            column = quoted(f.name) + u" TEXT NOT NULL UNIQUE";
        columns << column;
    }
    // IF NOT EXISTS leaves an existing table as it is; its columns are compared afterwards.
    if (!run(db, u"CREATE TABLE IF NOT EXISTS " % quoted(schema.typeName) % u" (" % columns.join(u", ") % u')', error))
        return false;

    QSet<QString> present;
    // Column 1 of table_info is the column name.
    SqlStatement info(db, u"PRAGMA table_info(" % quoted(schema.typeName) % u')');
    while (info.next())
        present.insert(info.textValue(1));
    // next() returns false both at the end and on error; failed() tells the two apart.
    if (info.failed()) {
        *error = info.errorMessage();
        return false;
    }
    // Columns are only added, never dropped, so columns the file has beyond the schema stay.
    for (const RecordSchema::Field &f : schema.fields) {
        if (present.contains(f.name))
            continue;
        qCInfo(lcDb) << "DB: adding column" << f.name << "to" << schema.typeName;
        if (!run(db, u"ALTER TABLE " % quoted(schema.typeName) % u" ADD COLUMN " % quoted(f.name) % u' '
                         % RecordSchema::columnDefinition(f), error))
            return false;
    }
    return true;
}
} // namespace

QString quoted(const QString &identifier)
{
    QString out = identifier;
    // Inner quotes are doubled: a"b becomes "a""b".
    return u'"' + out.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString selectSql(const RecordSchema &schema, const QString &alias)
{
    // Example: alias p with fields id and name gives SELECT p."_key", p."id", p."name" FROM
    // "Photo" p. The alias itself is not quoted.
    QStringList columns{alias + u".\"_key\""};
    for (const RecordSchema::Field &f : schema.fields)
        columns << alias + u'.' + quoted(f.name);
    return u"SELECT " % columns.join(u", ") % u" FROM " % quoted(schema.typeName) % u' ' % alias;
}

Result<bool> isEmpty(sqlite3 *db)
{
    // Counts tables only, so a new file gives 0.
    SqlStatement count(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"));
    if (!count.next())
        return Failure{count.errorMessage()};
    return count.intValue(0) == 0;
}

bool migrate(sqlite3 *db, const QList<const RecordSchema *> &records, int storedVersion, bool newFile,
             QString *error)
{
    for (const RecordSchema *schema : records) {
        if (!ensureTable(db, *schema, error))
            return false;
    }
    const QString list = quoted(QString::fromLatin1(listTable));
    // Rows are ordered by position within a library. Deleting a library or photo row deletes its
    // entries, once foreign keys are on (the opener enables them).
    if (!run(db, u"CREATE TABLE IF NOT EXISTS " % list
                     % u" (\"library\" INTEGER NOT NULL REFERENCES \"Library\"(\"_key\") ON DELETE CASCADE,"
                       u" \"position\" INTEGER NOT NULL,"
                       u" \"photo\" INTEGER NOT NULL REFERENCES \"Photo\"(\"_key\") ON DELETE CASCADE,"
                       u" PRIMARY KEY (\"library\", \"position\"))",
             error)
        || !run(db, u"CREATE INDEX IF NOT EXISTS \"Library_photos_photo\" ON " % list % u" (\"photo\", \"library\")", error))
        return false;

    // A new file skips the data steps, since it has nothing to move.
    if (!newFile && (!migrateLists(db, storedVersion, error) || !recordDownloadedFiles(db, error)))
        return false;
    // Stamped last, inside the same transaction, so a failure leaves the old version in place.
    return run(db, u"PRAGMA user_version = " % QString::number(currentVersion), error);
}

bool migrateLists(sqlite3 *db, int oldSchemaVersion, QString *error)
{
    if (oldSchemaVersion >= 2)
        return true;
    qCInfo(lcDb) << "DB: migrating lists from schema version" << oldSchemaVersion;
    // No WHERE clause: every list row becomes a photo list.
    SqlStatement update(db, QStringLiteral("UPDATE \"LIST\" SET \"type\" = ?"));
    update.bind(1, QStringLiteral("photos"));
    if (update.exec())
        return true;
    *error = update.errorMessage();
    return false;
}

bool recordDownloadedFiles(sqlite3 *db, QString *error)
{
    // "WHERE" before "ON CONFLICT": SQLite's parser needs it after a SELECT.
    return run(db, QStringLiteral(
                       "INSERT INTO \"DownloadedFile\" (\"id\", \"photo\", \"device\", \"inode\", \"size\", \"modifiedNs\")"
                       " SELECT \"file\", \"id\", \"device\", \"inode\", \"size\", \"modifiedNs\" FROM \"DownloadedPicture\""
                       " WHERE \"file\" IS NOT NULL AND \"file\" <> '' AND \"device\" IS NOT NULL AND \"inode\" IS NOT NULL"
                       " AND \"size\" IS NOT NULL AND \"modifiedNs\" IS NOT NULL"
                       " ON CONFLICT (\"id\") DO UPDATE SET \"photo\" = excluded.\"photo\", \"device\" = excluded.\"device\","
                       " \"inode\" = excluded.\"inode\", \"size\" = excluded.\"size\", \"modifiedNs\" = excluded.\"modifiedNs\""
                       " WHERE \"photo\" IS NOT excluded.\"photo\" OR \"device\" IS NOT excluded.\"device\""
                       " OR \"inode\" IS NOT excluded.\"inode\" OR \"size\" IS NOT excluded.\"size\""
                       " OR \"modifiedNs\" IS NOT excluded.\"modifiedNs\""),
               error);
}

} // namespace DatabaseSchema
