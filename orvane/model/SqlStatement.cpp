/*
 * Wraps SQLite prepared statements and keeps one per connection and SQL text in a process-wide
 * table guarded by a mutex. A constructor takes the kept statement when it is free. Otherwise it
 * prepares a new one, which becomes the kept one only if none exists yet. The destructor resets a
 * kept statement and marks it free, or finalizes a private one. close() finalizes the kept
 * statements of a connection before closing it.
 */
#include "SqlStatement.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <sqlite3.h>

namespace {
struct Kept
{
    sqlite3_stmt *statement = nullptr;
    bool inUse = false;
};
struct KeptStatements
{
    QMutex mutex;
    QHash<sqlite3 *, QHash<QString, Kept>> byConnection; // per connection, per SQL text
};
// Never destroyed: a database closed during static destruction still finds it.
KeptStatements &keptStatements()
{
    static auto *kept = new KeptStatements;
    return *kept;
}
} // namespace

SqlStatement::SqlStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
    , m_sql(sql)
{
    KeptStatements &all = keptStatements();
    QMutexLocker lock(&all.mutex);
    // operator[] inserts an empty entry for a new connection or text, so the lookup also registers
    // it.
    Kept &kept = all.byConnection[db][sql];
    if (kept.statement && !kept.inUse) {
        m_stmt = kept.statement;
        kept.inUse = m_kept = true;
        return;
    }
    const QByteArray text = sql.toUtf8();
    // Only the statement that will be kept is prepared as persistent; a second one for a busy text
    // is finalized at destruction.
    const unsigned flags = kept.statement ? 0 : SQLITE_PREPARE_PERSISTENT;
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), flags, &m_stmt, nullptr) != SQLITE_OK) {
        m_stmt = nullptr;
        // m_stmt stays null, so bind and next do nothing, isValid is false and columnCount gives
        // 0.
        fail();
        return;
    }
    if (!kept.statement) { // the same text already running (a nested use) gets a statement of its own
        kept.statement = m_stmt;
        kept.inUse = m_kept = true;
    }
}

SqlStatement::~SqlStatement()
{
    if (!m_kept) {
        sqlite3_finalize(m_stmt);
        return;
    }
    // Resetting and clearing the bindings lets the next user start from the first row with every
    // parameter NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    KeptStatements &all = keptStatements();
    QMutexLocker lock(&all.mutex);
    // The flag is cleared under the mutex, as the constructor reads it under the same lock.
    all.byConnection[m_db][m_sql].inUse = false;
}

void SqlStatement::close(sqlite3 *db)
{
    KeptStatements &all = keptStatements();
    QMutexLocker lock(&all.mutex);
    // take() removes the connection's entry, so a later connection with the same pointer starts
    // with no kept statements.
    for (const Kept &k : all.byConnection.take(db))
        sqlite3_finalize(k.statement);
    sqlite3_close_v2(db);
}

SqlStatement &SqlStatement::bind(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

SqlStatement &SqlStatement::bind(int index, const QVariant &value)
{
    if (!m_stmt)
        return *this;
    int rc = SQLITE_OK;
    if (!value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // Bools bind as 1 or 0, which RecordSchema::fromColumn reads back as a boolean.
            rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            // Dates bind as milliseconds since the epoch; an invalid date binds NULL.
            rc = date.isValid() ? sqlite3_bind_int64(m_stmt, index, date.toMSecsSinceEpoch())
                                : sqlite3_bind_null(m_stmt, index);
            break;
        }
        default: {
            const QString text = value.toString();
            if (text.isNull()) {
                rc = sqlite3_bind_null(m_stmt, index);
            } else {
                const QByteArray utf8 = text.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, as `utf8` is destroyed when this
                // block ends.
                rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        }
    }
    // A failed bind sets m_failed, which later keeps next() from stepping the statement.
    if (rc != SQLITE_OK)
        fail();
    return *this;
}

bool SqlStatement::next()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end; any other code, such as a busy database, records a failure.
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

bool SqlStatement::exec()
{
    // Steps past every row, so exec serves statements whose rows are not needed.
    while (next()) {
    }
    return !m_failed;
}

int SqlStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QVariant SqlStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        // Integers come back as qint64, the type RecordSchema uses for integer fields.
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    default:
        return textValue(column);
    }
}

qint64 SqlStatement::intValue(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqlStatement::textValue(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return {};
    const int size = sqlite3_column_bytes(m_stmt, column);
    // An empty TEXT gives "" rather than a null QString, so it is not later taken as absent.
    return size == 0 ? QStringLiteral("") : QString::fromUtf8(text, size);
}

void SqlStatement::fail()
{
    m_failed = true;
    // Each failure overwrites the message with the connection's latest error.
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}
