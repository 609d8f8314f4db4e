/*
 * Implements the database handle: opening the SQLite file, the process-wide instance with a
 * delayed damage check, reads through m_reader, and write transactions that roll back as a whole.
 * write() begins a transaction and creates a Transaction that keeps the first error, the ids
 * touched per schema and the undo steps. Every mutating method passes requireWrite() first, which
 * refuses off the GUI thread, outside write(), or once the block has failed, and reports its own
 * failures through failWrite(). finishWrite() undoes object bindings on rollback and reloads every
 * touched row. After a commit it emits changed() per schema in recordSchemas() order, then
 * committed(); library photo lists are changed through LibraryPhotoList by the library's key.
 */
#include "RealmManager.h"

#include "AppPaths.h"
#include "DatabaseFile.h"
#include "DatabaseSchema.h"
#include "Dispatch.h"
#include "DownloadedFile.h"
#include "DownloadedPicture.h"
#include "LIST.h"
#include "Library.h"
#include "LibraryPhotoList.h"
#include "Logging.h"
#include "Photo.h"
#include "Shared.h"
#include "SqlStatement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using DatabaseFile::execute;
using DatabaseSchema::quoted;

// State of the one write() under way: made just before the block runs and taken out again in
// finishWrite().
struct RealmManager::Transaction
{
    QString error; // the first failure; the transaction is rolled back when set
    // Ids written, created or deleted in the block, per schema. It serves twice: touched rows are
    // reloaded after commit or rollback, and it supplies the changed() ids. Duplicates collapse in
    // the set.
    QHash<const RecordSchema *, QSet<QString>> touched;
    QList<std::function<void()>> undo; // restores objects that add() bound, when rolled back
};

// On failure the reason is wrapped in openFailureMessage(). The constructor is private, so the
// handle is built with new rather than std::make_unique.
RealmManager::OpenResult RealmManager::open(const QString &path)
{
    qCDebug(lcDb).noquote() << QStringLiteral("DB: ") + path;
    const Result<sqlite3 *> db = DatabaseFile::open(path);
    if (!db)
        return Failure{openFailureMessage(path, db.error())};
    return std::unique_ptr<RealmManager>(new RealmManager(*db, path));
}

QString RealmManager::defaultPath()
{
    return AppPaths::dataDir() + u'/' + QLatin1String(fileName);
}

// The factory ends the process when the file cannot be opened, so callers only ever get a working
// handle.
RealmManager *RealmManager::shared()
{
    return Shared<RealmManager>::instance([]() -> std::unique_ptr<RealmManager> {
        OpenResult opened = open(defaultPath());
        if (!opened) {
            // Without its records the application cannot work; the file stays for the user.
            const QByteArray text = opened.error().toLocal8Bit() + '\n';
            std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
            std::fflush(stderr);
            std::exit(1);
        }
        // Once start-up is over: the read competes with it for the disk.
        std::unique_ptr<RealmManager> realm = std::move(opened).value();
        // The raw pointer is taken before `realm` is returned, because the unique_ptr is moved out
        // and the lambda must not hold it.
        RealmManager *checked = realm.get();
        Dispatch::after(damageCheckDelayMs, checked, [checked] { checked->checkForDamage(); });
        return realm;
    });
}

// `whenDamaged` replaces the stderr message. The application exits whether or not it is given.
void RealmManager::checkForDamage(std::function<void(const QString &)> whenDamaged)
{
    // Reading the whole file takes time that grows with it: start-up does not wait. Damage found
    // ends the application as a file that cannot be opened does, leaving the file as it is: the
    // handle takes no write from then on, whatever still runs while the user is told.
    QPointer<RealmManager> self(this);
    // The path is captured by value and the QPointer guards the object, so the background work
    // never reaches into a handle that may be destroyed meanwhile.
    Dispatch::background([self, path = m_path, whenDamaged = std::move(whenDamaged)] {
        const QString reason = DatabaseFile::damage(path);
        if (reason.isEmpty())
            return;
        Dispatch::main([self, reason, message = openFailureMessage(path, reason), whenDamaged] {
            // Read-only comes before the message, so nothing can be written while the user is
            // being told.
            if (self)
                self->makeReadOnly(reason);
            if (whenDamaged) {
                whenDamaged(message);
            } else {
                const QByteArray text = message.toLocal8Bit() + '\n';
                std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
                std::fflush(stderr);
            }
            // With a Qt application the event loop is asked to exit with status 1; without one the
            // process stops at once.
            if (QCoreApplication::instance())
                QCoreApplication::exit(1);
            else
                std::exit(1);
        });
    });
}

// With path "/d/default.realm" and reason "disk I/O error" this gives: Orvane cannot open its
// database "/d/default.realm": disk I/O error. The file has been left as it is.
QString RealmManager::openFailureMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Orvane cannot open its database \"%1\": %2. The file has been left as it is.")
        .arg(path, reason);
}

// 4 MiB total with 1 MiB used gives 0.25, so true. Exactly 1 MiB total gives false because the
// test is strict. A total of 0 never reaches the division, since the size test comes first.
bool RealmManager::shouldCompact(qint64 totalBytes, qint64 usedBytes)
{
    constexpr qint64 oneMiB = 1024 * 1024;
    return totalBytes > oneMiB && double(usedBytes) / double(totalBytes) < 0.5;
}

RealmManager::RealmManager(sqlite3 *db, const QString &path)
    : m_db(db)
    , m_path(path)
    , m_reader(db, this)
{
}

// When makeReadOnly() ran, the connection was told not to checkpoint on close, so closing leaves
// the log unapplied.
RealmManager::~RealmManager()
{
    SqlStatement::close(m_db);
}

// This order fixes the order of the changed() signals after each commit.
QList<const RecordSchema *> RealmManager::recordSchemas()
{
    return {&Photo::schema(), &Library::schema(), &LIST::schema(), &DownloadedPicture::schema(),
            &DownloadedFile::schema()};
}

bool RealmManager::write(const std::function<void()> &block)
{
    if (!onGuiThread("write"))
        return false;
    if (isReadOnly()) {
        qCWarning(lcDb).noquote() << "DB: write refused:" << m_readOnlyBecause;
        return false;
    }
    // A nested call also fails the outer block, so the outer write rolls back too instead of
    // committing half of what its caller expected.
    if (m_tx) {
        qCWarning(lcDb) << "DB: write transactions do not nest; the inner one was refused";
        failWrite(QStringLiteral("a nested write transaction"));
        return false;
    }
    QString error;
    // IMMEDIATE takes SQLite's write lock at once, so a busy database fails here, before any part
    // of the block runs.
    if (!execute(m_db, "BEGIN IMMEDIATE", &error)) {
        qCWarning(lcDb) << "DB: write failed:" << error;
        return false;
    }
    // m_tx must exist before the block runs, or every operation in it is refused by
    // requireWrite().
    m_tx = std::make_unique<Transaction>();
    block();
    QString reason = m_tx->error;
    bool committed = reason.isEmpty();
    // A failed COMMIT is treated like a failure inside the block: it is rolled back and answers
    // false.
    if (committed && !execute(m_db, "COMMIT", &reason))
        committed = false;
    if (!committed) {
        execute(m_db, "ROLLBACK");
        qCWarning(lcDb) << "DB: write failed:" << reason;
    }
    // This runs on both paths, so m_tx is always cleared and live rows always match the file
    // again.
    finishWrite(committed);
    return committed;
}

void RealmManager::makeReadOnly(const QString &why)
{
    if (!onGuiThread("making read-only") || isReadOnly())
        return;
    // isReadOnly() tests for a null string, so a null `why` is replaced by an empty non-null one;
    // otherwise the handle would stay writable.
    m_readOnlyBecause = why.isNull() ? QStringLiteral("") : why;
    qCWarning(lcDb).noquote() << "DB: no more writes:" << why;
    // SQLite itself refuses changes too, whoever holds the connection; and the last connection to
    // close would otherwise copy the write-ahead log into the file.
    QString error;
    if (!execute(m_db, "PRAGMA query_only = ON", &error))
        qCWarning(lcDb) << "DB: the connection could not be made read-only:" << error;
    if (sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK)
        qCWarning(lcDb) << "DB: closing could not be kept from writing the log into the file";
    // Called inside a block, this marks the block failed, so the running write() rolls back.
    failWrite(why); // a write under way is rolled back
}

bool RealmManager::onGuiThread(const char *what) const
{
    // Compares with the thread this QObject belongs to, which is the thread that created it.
    if (QThread::currentThread() == thread())
        return true;
    qCCritical(lcDb) << "DB:" << what << "refused off the GUI thread";
    return false;
}

bool RealmManager::requireWrite(const char *what)
{
    if (!onGuiThread(what))
        return false;
    if (!m_tx) {
        qCWarning(lcDb) << "DB:" << what << "refused outside a write transaction";
        return false;
    }
    // After a failure, later operations return false without logging again; only the first reason
    // is kept.
    return m_tx->error.isEmpty(); // after a failure the rest of the block is skipped
}

void RealmManager::failWrite(const QString &reason)
{
    // Outside a transaction this does nothing.
    if (m_tx && m_tx->error.isEmpty())
        m_tx->error = reason;
}

// Touches outside write() are not recorded, so they produce no signal.
void RealmManager::touch(const RecordSchema &schema, const QString &id)
{
    if (m_tx)
        m_tx->touched[&schema].insert(id);
}

void RealmManager::finishWrite(bool stored)
{
    // m_tx is moved out first, so slots of the signals below see no transaction and may start a
    // new write().
    const std::unique_ptr<Transaction> tx = std::move(m_tx);
    if (!stored) {
        // Undo runs in reverse, so an object bound twice in one block ends with the row it had
        // before the block.
        for (auto it = tx->undo.crbegin(); it != tx->undo.crend(); ++it)
            (*it)();
    }
    // Live records take the stored values again: the committed ones, or the old ones after a
    // rollback (a record whose row is gone answers "deleted").
    for (auto it = tx->touched.cbegin(); it != tx->touched.cend(); ++it) {
        for (const QString &id : it.value())
            m_reader.reload(*it.key(), id);
    }
    if (!stored)
        return;
    for (const RecordSchema *schema : recordSchemas()) {
        const QSet<QString> ids = tx->touched.value(schema);
        if (ids.isEmpty())
            continue;
        // Sorted so listeners get the ids in a fixed order whatever the hash order.
        QStringList sorted(ids.cbegin(), ids.cend());
        sorted.sort();
        emit changed(schema->typeName, sorted);
    }
    emit committed();
}

RealmManager::RowPtr RealmManager::findRow(const RecordSchema &schema, const QString &id)
{
    return onGuiThread("lookup") ? m_reader.find(schema, id) : RowPtr();
}

QList<RealmManager::RowPtr> RealmManager::queryRows(const RecordSchema &schema, const Predicate &where)
{
    return onGuiThread("query") ? m_reader.query(schema, where) : QList<RowPtr>();
}

// For fields id and name this builds INSERT INTO Photo (id, name) VALUES (?, ?) ON CONFLICT("id")
// DO UPDATE SET name = excluded.name RETURNING "_key", with the names quoted. `*key` receives the
// row's _key whether the row was inserted or updated.
bool RealmManager::upsert(RecordRow &row, qint64 *key)
{
    const RecordSchema &schema = *row.schema;
    QStringList columns, marks, updates;
    for (const RecordSchema::Field &f : schema.fields) {
        columns << quoted(f.name);
        marks << QStringLiteral("?");
        if (f.name != u"id")
            updates << quoted(f.name) + u" = excluded." + quoted(f.name);
    }
    // An upsert, not a replace: the row (and so its place in lists) stays.
    SqlStatement statement(m_db, u"INSERT INTO " % quoted(schema.typeName) % u" (" % columns.join(u", ")
                                     % u") VALUES (" % marks.join(u", ") % u") ON CONFLICT(\"id\") DO UPDATE SET "
                                     % updates.join(u", ") % u" RETURNING \"_key\"");
    statement.bind(row.values);
    // The RETURNING row is read by next(). Without it the statement failed or stored nothing, and
    // the write is failed.
    if (!statement.next()) {
        failWrite(statement.failed() ? statement.errorMessage() : QStringLiteral("no row was stored"));
        return false;
    }
    *key = statement.intValue(0);
    // Steps the statement to its end once the key has been read.
    statement.exec();
    return true;
}

bool RealmManager::addRecord(const std::shared_ptr<RecordObject> &record)
{
    if (!requireWrite("add"))
        return false;
    const RowPtr previous = record->m_row;
    // Already live in this database: adding again is a no-op that succeeds.
    if (previous->realm == this && !previous->invalidated)
        return true;
    const RecordSchema &schema = *previous->schema;
    if (previous->realm && !previous->invalidated) {
        failWrite(schema.typeName + u" belongs to another database");
        return false;
    }
    // Field 0 holds the id throughout this file.
    const QString id = previous->values.value(0).toString();
    if (id.isEmpty()) {
        failWrite(u"a " % schema.typeName % u" without an id is not stored");
        return false;
    }
    qint64 key = 0;
    if (!upsert(*previous, &key))
        return false;

    // A live row cached for this id is reused, so every holder of that row sees the new values.
    // Otherwise the fresh row is handed to the reader.
    RowPtr canonical = m_reader.cached(schema, id);
    if (!canonical) {
        canonical = std::make_shared<RecordRow>();
        canonical->schema = &schema;
        canonical->values = previous->values;
        m_reader.adopt(canonical);
    }
    canonical->values = previous->values;
    canonical->key = key;
    canonical->realm = this;
    canonical->invalidated = false;
    // An object already bound to the canonical row keeps that binding; `record` becomes its object
    // only if none is alive.
    if (canonical->object.expired())
        canonical->object = record;
    record->m_row = canonical;
    const std::weak_ptr<RecordObject> weak = record;
    // Held weakly, so the undo step does not keep the object alive. On rollback the object gets
    // its unstored row back.
    m_tx->undo << [weak, previous] {
        if (const auto object = weak.lock())
            object->m_row = previous;
    };
    touch(schema, id);

    // Each unmanaged photo is added in turn, in its order, then the stored list is replaced by
    // exactly those rows.
    if (&schema == &Library::schema()) {
        // The library's list is one of its fields: it becomes the given object's list.
        const auto library = std::static_pointer_cast<Library>(record);
        const QList<PhotoPtr> photos = library->m_unmanagedPhotos;
        QList<RowPtr> rows;
        for (const PhotoPtr &photo : photos) {
            if (!photo || !addRecord(photo))
                return false;
            rows << photo->m_row;
        }
        if (!replaceList(*canonical, rows))
            return false;
        library->m_unmanagedPhotos.clear();
        const std::weak_ptr<Library> weakLibrary = library;
        // A rollback gives the library back its unmanaged photos, since the stored list was rolled
        // back with it.
        m_tx->undo << [weakLibrary, photos] {
            if (const auto l = weakLibrary.lock())
                l->m_unmanagedPhotos = photos;
        };
    }
    return true;
}

RealmManager::RowPtr RealmManager::createRow(const RecordSchema &schema, const QVariantMap &values)
{
    if (!requireWrite("create"))
        return {};
    // One slot per field; `named` remembers which slots the caller actually gave.
    QVariantList normalized(schema.fields.size());
    QList<int> named;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int index = schema.indexOf(it.key());
        // An unknown field name, or a value normalize() rejects, fails the whole write.
        if (index < 0 || !RecordSchema::normalize(schema.fields.at(index).kind, it.value(), &normalized[index])) {
            failWrite(u"invalid field \"" % it.key() % u"\" for " % schema.typeName);
            return {};
        }
        named << index;
    }
    const QString id = normalized.value(0).toString();
    if (id.isEmpty()) {
        failWrite(u"a " % schema.typeName % u" without an id is not stored");
        return {};
    }

    // For existing {id "p1", name "a"} and values {id "p1", name "a"} nothing differs. The
    // existing row comes back unchanged: no UPDATE, no touch, no changed() signal.
    if (const RowPtr existing = m_reader.find(schema, id)) {
        QStringList sets;
        QVariantList arguments;
        QList<int> changedFields;
        for (int index : std::as_const(named)) {
            if (index == 0 || existing->values.value(index) == normalized.at(index))
                continue;
            sets << quoted(schema.fields.at(index).name) + u" = ?";
            arguments << normalized.at(index);
            changedFields << index;
        }
        if (sets.isEmpty())
            return existing;
        SqlStatement update(m_db, u"UPDATE " % quoted(schema.typeName) % u" SET " % sets.join(u", ")
                                      % u" WHERE \"_key\" = ?");
        // The row key is bound last, matching the trailing WHERE placeholder.
        update.bind(arguments << existing->key);
        if (!update.exec()) {
            failWrite(update.errorMessage());
            return {};
        }
        // Cached values change only after the UPDATE succeeded.
        for (int index : std::as_const(changedFields))
            existing->values[index] = normalized.at(index);
        touch(schema, id);
        return existing;
    }

    auto made = std::make_shared<RecordRow>();
    made->schema = &schema;
    // A new row starts from the schema defaults, and the given fields override them.
    made->values = schema.makeDefaults();
    for (int index : std::as_const(named))
        made->values[index] = normalized.at(index);
    qint64 key = 0;
    if (!upsert(*made, &key))
        return {};
    made->key = key;
    made->realm = this;
    m_reader.adopt(made);
    touch(schema, id);
    return made;
}

bool RealmManager::remove(const RecordObject &record)
{
    if (!requireWrite("delete"))
        return false;
    RecordRow &row = *record.m_row;
    const RecordSchema &schema = *row.schema;
    if (row.realm != this || row.invalidated) {
        failWrite(u"a " % schema.typeName % u" that is not stored cannot be deleted");
        return false;
    }
    // The libraries listing the photo are looked up while its row still exists, so they get a
    // changed() signal too.
    if (&schema == &Photo::schema())
        touchLibrariesOf(row);
    SqlStatement statement(m_db, u"DELETE FROM " % quoted(schema.typeName) % u" WHERE \"_key\" = ?");
    statement.bind(1, row.key);
    if (!statement.exec()) {
        failWrite(statement.errorMessage());
        return false;
    }
    // The row is marked deleted only after the DELETE succeeded; touching it makes finishWrite()
    // reload it.
    row.invalidated = true;
    touch(schema, row.values.value(0).toString());
    return true;
}

bool RealmManager::removeAllRows(const RecordSchema &schema)
{
    if (!requireWrite("delete"))
        return false;
    if (&schema == &Photo::schema()) {
        for (const QString &id : LibraryPhotoList::libraryIdsHolding(m_db, 0))
            touch(Library::schema(), id);
    }
    // Every live row is marked deleted and touched before the single DELETE.
    for (const RowPtr &row : m_reader.query(schema, {})) {
        row->invalidated = true;
        touch(schema, row->values.value(0).toString());
    }
    SqlStatement statement(m_db, u"DELETE FROM " % quoted(schema.typeName));
    if (statement.exec())
        return true;
    failWrite(statement.errorMessage());
    return false;
}

void RealmManager::writeField(RecordRow &row, int index, const QVariant &value)
{
    if (!requireWrite("set"))
        return;
    const RecordSchema &schema = *row.schema;
    // Rows are cached and found by id, so changing it would break that lookup.
    if (index == 0) {
        failWrite(QStringLiteral("the id of a stored record cannot change"));
        return;
    }
    SqlStatement statement(m_db, u"UPDATE " % quoted(schema.typeName) % u" SET "
                                     % quoted(schema.fields.at(index).name) % u" = ? WHERE \"_key\" = ?");
    statement.bind({value, row.key});
    if (!statement.exec()) {
        failWrite(statement.errorMessage());
        return;
    }
    // The cached value follows only a successful UPDATE.
    row.values[index] = value;
    touch(schema, row.values.value(0).toString());
}

bool RealmManager::listHolds(const RecordRow &library, const QString &photoId)
{
    return onGuiThread("query") && LibraryPhotoList::holds(m_db, library.key, photoId);
}

bool RealmManager::appendToList(const RecordRow &library, const RecordRow &photo)
{
    // The photo is appended by its row key, so it must already be stored.
    return listWrite(library, [&](QString *error) {
        return LibraryPhotoList::append(m_db, library.key, photo.key, error);
    });
}

bool RealmManager::removeFromList(const RecordRow &library, const QList<int> &positions)
{
    return listWrite(library, [&](QString *error) {
        return LibraryPhotoList::removeAt(m_db, library.key, positions, error);
    });
}

bool RealmManager::replaceList(const RecordRow &library, const QList<RowPtr> &photos)
{
    QList<qint64> keys;
    for (const RowPtr &photo : photos)
        keys << photo->key;
    // Keys keep the order of `photos`, which becomes the list's order.
    return listWrite(library, [&](QString *error) { return LibraryPhotoList::replace(m_db, library.key, keys, error); });
}

// Shared checks for the list changes: the library must be live in this database. `change` reports
// its error text, which fails the write. Success touches the library, so changed() fires for it.
bool RealmManager::listWrite(const RecordRow &library, const std::function<bool(QString *)> &change)
{
    if (!requireWrite("list change"))
        return false;
    if (library.realm != this || library.invalidated) {
        failWrite(QStringLiteral("the library is not stored"));
        return false;
    }
    QString error;
    if (!change(&error)) {
        failWrite(error);
        return false;
    }
    touch(Library::schema(), library.values.value(0).toString());
    return true;
}

void RealmManager::touchLibrariesOf(const RecordRow &photo)
{
    // Every library whose list holds this photo's key is touched.
    for (const QString &id : LibraryPhotoList::libraryIdsHolding(m_db, photo.key))
        touch(Library::schema(), id);
}
