/*
 * SQL helpers over the "Library_photos" table, each taking an open sqlite3 handle and a library's
 * row key. They read with SqlStatement.next and write with run. The write helpers report a failed
 * statement through `error` and open no transaction of their own.
 */
#include "LibraryPhotoList.h"

#include "SqlStatement.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace LibraryPhotoList {

namespace {
// `error` must point somewhere: it receives the statement's message on failure.
bool run(SqlStatement &statement, QString *error)
{
    if (statement.exec())
        return true;
    *error = statement.errorMessage();
    return false;
}
} // namespace

bool holds(sqlite3 *db, qint64 library, const QString &photoId)
{
    // Written so that the (photo, library) index answers it without walking the list.
    SqlStatement query(db, QStringLiteral(
        "SELECT 1 FROM \"Library_photos\" WHERE \"photo\" IN (SELECT \"_key\" FROM \"Photo\" WHERE \"id\" = ?)"
        " AND \"library\" = ? LIMIT 1"));
    query.bind({photoId, library});
    return query.next();
}

// One statement reads the largest position and inserts after it. An empty list starts at 0 (from
// -1 + 1), and positions 0 and 3 give 4.
bool append(sqlite3 *db, qint64 library, qint64 photo, QString *error)
{
    SqlStatement insert(db, QStringLiteral(
        "INSERT INTO \"Library_photos\" (\"library\", \"position\", \"photo\") "
        "SELECT ?1, COALESCE(MAX(\"position\"), -1) + 1, ?2 FROM \"Library_photos\" WHERE \"library\" = ?1"));
    insert.bind({library, photo});
    return run(insert, error);
}

// Indexes are places in the list, not stored positions. Positions may have gaps, so they are read
// in order first and mapped.
bool removeAt(sqlite3 *db, qint64 library, const QList<int> &indexes, QString *error)
{
    QList<qint64> positions;
    SqlStatement list(db, QStringLiteral(
        "SELECT \"position\" FROM \"Library_photos\" WHERE \"library\" = ? ORDER BY \"position\""));
    list.bind(1, library);
    while (list.next())
        positions << list.intValue(0);
    if (list.failed()) {
        *error = list.errorMessage();
        return false;
    }
    QJsonArray doomed;
    // Positions [0, 2, 5] and indexes [1, 2, 7] give [2, 5]; an out-of-range index is dropped.
    for (int index : indexes) {
        if (index >= 0 && index < positions.size())
            doomed << positions.at(index);
    }
    SqlStatement remove(db, QStringLiteral(
        "DELETE FROM \"Library_photos\" WHERE \"library\" = ? "
        "AND \"position\" IN (SELECT value FROM json_each(?))"));
    // The positions go as one JSON array read by json_each, so any number of them needs only one
    // bound parameter. An empty array deletes nothing.
    remove.bind({library, QString::fromUtf8(QJsonDocument(doomed).toJson(QJsonDocument::Compact))});
    return run(remove, error);
}

// Rewrites the whole list with consecutive positions 0, 1, 2… in the given order.
bool replace(sqlite3 *db, qint64 library, const QList<qint64> &photos, QString *error)
{
    SqlStatement clear(db, QStringLiteral("DELETE FROM \"Library_photos\" WHERE \"library\" = ?"));
    clear.bind(1, library);
    if (!run(clear, error))
        return false;
    for (int i = 0; i < photos.size(); ++i) {
        SqlStatement insert(db, QStringLiteral(
            "INSERT INTO \"Library_photos\" (\"library\", \"position\", \"photo\") VALUES (?, ?, ?)"));
        insert.bind({library, i, photos.at(i)});
        // Returns at the first failing insert; the rows inserted before it are not removed here.
        if (!run(insert, error))
            return false;
    }
    return true;
}

QStringList libraryIdsHolding(sqlite3 *db, qint64 photo)
{
    SqlStatement query(db, QStringLiteral(
        "SELECT DISTINCT l.\"id\" FROM \"Library_photos\" lp JOIN \"Library\" l ON l.\"_key\" = lp.\"library\" "
        "WHERE ?1 = 0 OR lp.\"photo\" = ?1"));
    query.bind(1, photo);
    QStringList ids;
    while (query.next())
        ids << query.textValue(0);
    return ids;
}

QList<ListedPhoto> listed(sqlite3 *db, qint64 library)
{
    // The inner join leaves out entries whose photo row is not found.
    SqlStatement query(db, QStringLiteral(
        "SELECT p.\"id\", p.\"status\", p.\"type\" FROM \"Library_photos\" lp "
        "JOIN \"Photo\" p ON p.\"_key\" = lp.\"photo\" WHERE lp.\"library\" = ? ORDER BY lp.\"position\""));
    query.bind(1, library);
    QList<ListedPhoto> entries;
    while (query.next())
        entries.append({query.textValue(0), query.textValue(1), query.textValue(2)});
    return entries;
}

} // namespace LibraryPhotoList
