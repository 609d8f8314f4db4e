#pragma once

#include "Result.h"

#include <QString>

struct sqlite3;

// Opening the database file: checks that it is ours and readable before anything writes to it,
// compacts it when worth it and brings it to the current schema. A file that fails any check is
// left exactly as it was: never deleted, recreated or rewritten.
namespace DatabaseFile {

// The open connection (the caller's to close), or why the file cannot be used.
Result<sqlite3 *> open(const QString &path);

// Reads the whole file through a connection of its own, read-only, for damage that opening does
// not see (a broken page deep inside): the reason, or an empty text when the file is sound. Its
// time grows with the file, so the application runs it off the GUI thread; any thread.
QString damage(const QString &path);

// Runs one statement without parameters (fixed SQL only).
bool execute(sqlite3 *db, const char *sql, QString *error = nullptr);

} // namespace DatabaseFile
