#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// The stored form of a library's ordered photo list: rows of (library key, position, photo key)
// in "Library_photos". Positions only order the entries; they need not be consecutive. Deleting a
// photo or a library removes its entries (foreign keys).
namespace LibraryPhotoList {

// Whether the list holds an entry for the photo with this id.
bool holds(sqlite3 *db, qint64 library, const QString &photoId);
bool append(sqlite3 *db, qint64 library, qint64 photo, QString *error);
// Removes the entries at the given places of the list (0 is the first entry).
bool removeAt(sqlite3 *db, qint64 library, const QList<int> &indexes, QString *error);
bool replace(sqlite3 *db, qint64 library, const QList<qint64> &photos, QString *error);
// The ids of the libraries whose lists hold the photo (all of them when photo is 0).
QStringList libraryIdsHolding(sqlite3 *db, qint64 photo);

// An entry's photo as far as choosing what to show needs it: its id, status and type texts.
struct ListedPhoto
{
    QString id;
    QString status;
    QString type;
};
// The list's entries in list order, read in one query without whole records (long lists stay
// cheap to read again).
QList<ListedPhoto> listed(sqlite3 *db, qint64 library);

} // namespace LibraryPhotoList
