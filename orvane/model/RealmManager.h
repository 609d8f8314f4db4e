#pragma once

#include "LibraryPhotoList.h"
#include "Predicate.h"
#include "RecordReader.h"
#include "RecordObject.h"
#include "Result.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

struct sqlite3;

// The one handle on the application's database ("default.realm" in the data folder), opened on
// first use on the GUI thread and kept until the process ends. Records, queries and writes belong
// to the GUI thread.
//
// Writing: every change runs inside write(), which commits the block as one transaction and
// answers whether it did; a failed block stores nothing and is logged. Inside it, add() stores a
// record (or overwrites every field of the stored one with the same id, keeping the row and so its
// library membership), create() writes only the named fields that differ, remove() deletes. An
// operation that fails or is refused inside the block fails the whole write: the block's later
// operations do nothing and everything is rolled back.
//
// Reading: object() and objects() return live records (one object per stored record while it is
// held); the lists themselves are snapshots, so views query again when changed(type, ids) tells
// them, after each commit, which records moved.
class RealmManager : public QObject
{
    Q_OBJECT

public:
    static constexpr char fileName[] = "default.realm";
    // How long after the shared database opens its whole file is read for damage.
    static constexpr qint64 damageCheckDelayMs = 5000;

    // The open database, or why the file could not be opened (the file is left as it was).
    using OpenResult = Result<std::unique_ptr<RealmManager>>;

    // Opens (or creates) the database file, compacts it when worth it and brings it to the
    // current schema. A file that cannot be opened is never deleted, recreated or changed.
    static OpenResult open(const QString &path);
    static QString defaultPath();

    // The shared handle on the default file. When the file cannot be opened the application
    // cannot work: the message goes to stderr and the process stops with exit status 1.
    static RealmManager *shared();
    static QString openFailureMessage(const QString &path, const QString &reason);
    // Reads the file for deeper damage off the GUI thread. Damage found makes this handle read-only
    // at once, then is told (by default the message goes to stderr) and ends the application with
    // status 1.
    void checkForDamage(std::function<void(const QString &message)> whenDamaged = {});

    // Compaction rule applied at open: more than 1 MiB and less than half of it in use.
    static bool shouldCompact(qint64 totalBytes, qint64 usedBytes);

    ~RealmManager() override;

    QString path() const { return m_path; }

    // Runs `block` as one write transaction; true when it committed. Writes do not nest.
    bool write(const std::function<void()> &block);

    // From now on every write is refused (logged with `why`, answered false) and closing the handle
    // leaves the file and its write-ahead log exactly as they are: nothing is written into a file
    // found damaged. Reads go on. For good.
    void makeReadOnly(const QString &why);
    bool isReadOnly() const { return !m_readOnlyBecause.isNull(); }
    bool isInWriteTransaction() const { return m_tx != nullptr; }

    // The stored record with this primary key, or null.
    template <class T>
    std::shared_ptr<T> object(const QString &id)
    {
        return bind<T>(findRow(T::schema(), id));
    }

    // Stored records passing `where`, in stored (insertion) order.
    template <class T>
    QList<std::shared_ptr<T>> objects(const Predicate &where = {})
    {
        return bindAll<T>(queryRows(T::schema(), where));
    }

    // Inside write(): stores the record, overwriting every field of a stored record with the same
    // id. Afterwards `record` is the live stored record. A record without an id is refused.
    template <class T>
    bool add(const std::shared_ptr<T> &record)
    {
        return record && addRecord(record);
    }

    // Inside write(): updates the stored record named by values["id"], writing only the named
    // fields whose value differs, or makes a new one from the values and defaults.
    template <class T>
    std::shared_ptr<T> create(const QVariantMap &values)
    {
        return bind<T>(createRow(T::schema(), values));
    }

    // Inside write(): deletes stored records.
    bool remove(const RecordObject &record);
    template <class T>
    bool remove(const QList<std::shared_ptr<T>> &records)
    {
        bool ok = true;
        for (const auto &r : records)
            ok = r && remove(*r) && ok;
        return ok;
    }
    template <class T>
    bool removeAll()
    {
        return removeAllRows(T::schema());
    }

    // The SQLite connection (tests use it to inject failures).
    sqlite3 *handle() const { return m_db; }

signals:
    // After a commit: the records of `typeName` ("Photo", "Library", "LIST") that were written,
    // created or deleted.
    void changed(const QString &typeName, const QStringList &ids);
    // After the changed() signals of one commit, once.
    void committed();

private:
    struct Transaction;
    using RowPtr = std::shared_ptr<RecordRow>;

    RealmManager(sqlite3 *db, const QString &path);
    static QList<const RecordSchema *> recordSchemas();

    template <class T>
    std::shared_ptr<T> bind(const RowPtr &row)
    {
        if (!row)
            return {};
        if (auto existing = row->object.lock())
            return std::static_pointer_cast<T>(existing);
        std::shared_ptr<T> made(new T(row));
        row->object = made;
        return made;
    }
    template <class T>
    QList<std::shared_ptr<T>> bindAll(const QList<RowPtr> &rows)
    {
        QList<std::shared_ptr<T>> out;
        out.reserve(rows.size());
        for (const RowPtr &row : rows)
            out << bind<T>(row);
        return out;
    }

    bool onGuiThread(const char *what) const;
    bool requireWrite(const char *what);
    void failWrite(const QString &reason);
    void touch(const RecordSchema &schema, const QString &id);
    void finishWrite(bool stored);

    RowPtr findRow(const RecordSchema &schema, const QString &id);
    QList<RowPtr> queryRows(const RecordSchema &schema, const Predicate &where);

    bool addRecord(const std::shared_ptr<RecordObject> &record);
    bool upsert(RecordRow &row, qint64 *key);
    RowPtr createRow(const RecordSchema &schema, const QVariantMap &values);
    bool removeAllRows(const RecordSchema &schema);
    void writeField(RecordRow &row, int index, const QVariant &value);

    // The library's ordered photo list (used by Library and Photo).
    QList<RowPtr> listRows(const RecordRow &library, const Predicate &where)
    {
        return onGuiThread("query") ? m_reader.listed(library, where) : QList<RowPtr>();
    }
    bool listHolds(const RecordRow &library, const QString &photoId);
    QList<LibraryPhotoList::ListedPhoto> listedPhotos(const RecordRow &library)
    {
        return onGuiThread("query") ? LibraryPhotoList::listed(m_db, library.key) : QList<LibraryPhotoList::ListedPhoto>();
    }
    bool appendToList(const RecordRow &library, const RecordRow &photo);
    bool removeFromList(const RecordRow &library, const QList<int> &positions);
    bool replaceList(const RecordRow &library, const QList<RowPtr> &photos);
    bool listWrite(const RecordRow &library, const std::function<bool(QString *)> &change);
    QList<RowPtr> linkingLibraries(const RecordRow &photo)
    {
        return onGuiThread("query") ? m_reader.librariesListing(photo) : QList<RowPtr>();
    }
    void touchLibrariesOf(const RecordRow &photo);

    sqlite3 *m_db;
    QString m_path;
    QString m_readOnlyBecause; // null while writes are taken
    std::unique_ptr<Transaction> m_tx;
    RecordReader m_reader;

    friend class RecordObject;
    friend class Library;
    friend class Photo;
};
