#pragma once

#include "RecordSchema.h"
#include "Result.h"

#include <QList>
#include <QString>

struct sqlite3;

// The tables of the database file and the steps that bring an older file up to date.
// Each record type has a table named after it: "_key" (the row key, which also keeps the stored
// order: rows are numbered as they are inserted) and one column per stored field, "id" unique.
// The library's ordered photo list lives in "Library_photos" (library key, position, photo key).
namespace DatabaseSchema {

// Tables and columns added since (the downloads' "DownloadedPicture" and "DownloadedFile") are made
// when a file opens and need no step of their own: an older build leaves what it does not know
// alone, so the version stays and that build can still open the file. The one thing such a build
// writes that the newer tables need, a photo's latest downloaded file, is copied over at every open
// (recordDownloadedFiles).
inline constexpr int currentVersion = 2;
inline constexpr char listTable[] = "Library_photos";

// Whether the file holds none of our tables yet (a new file).
Result<bool> isEmpty(sqlite3 *db);

// Makes missing tables and columns (columns the file has beyond ours are left unused), runs the
// migration step for files older than the current version unless the file is new, and stamps the
// current version. Runs inside the caller's transaction.
bool migrate(sqlite3 *db, const QList<const RecordSchema *> &records, int storedVersion, bool newFile,
             QString *error);

// The migration step of the list records: files before version 2 knew only photo lists.
bool migrateLists(sqlite3 *db, int oldSchemaVersion, QString *error);

// Every photo's latest downloaded file that "DownloadedPicture" holds becomes (or updates) its row
// of "DownloadedFile": files recorded before per-file records, or by an older build since, stay
// the photo's own. Rows of other files are kept.
bool recordDownloadedFiles(sqlite3 *db, QString *error);

QString quoted(const QString &identifier);
// SELECT of the key and every stored field of the table, named `alias` in the query.
QString selectSql(const RecordSchema &schema, const QString &alias);

} // namespace DatabaseSchema
