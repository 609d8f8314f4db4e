#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement. Values reach SQL only as bound parameters; an invalid QVariant
// or a null QString binds NULL. Prepared statements are kept per connection and reused (preparing
// costs more than running most of ours); a connection is closed with close(), which drops them.
// A connection and its statements belong to one thread.
class SqlStatement
{
public:
    SqlStatement(sqlite3 *db, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Binds the values to the parameters 1..n in order.
    SqlStatement &bind(const QVariantList &values);
    SqlStatement &bind(int index, const QVariant &value);

    // Steps once: true while a row is ready; false at the end or on failure (see failed()).
    bool next();
    // Runs the statement to its end; true on success.
    bool exec();
    bool failed() const { return m_failed; }
    QString errorMessage() const { return m_error; }

    int columnCount() const;
    QVariant value(int column) const; // NULL gives an invalid QVariant
    qint64 intValue(int column) const;
    QString textValue(int column) const;

    // Finalizes the kept statements of the connection and closes it.
    static void close(sqlite3 *db);

private:
    void fail();

    sqlite3 *m_db;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_kept = false; // m_stmt belongs to the connection's kept statements
    bool m_failed = false;
    QString m_error;
};
