/*
 * Turns query results into RecordRows and keeps an identity map of weak row pointers per schema,
 * keyed by the record's id (field 0). Every read runs through rows(), which steps one statement
 * and hands each result to fromStatement. fromStatement reuses the live row of a record still held
 * by some object and refreshes its values in place, so every object of that record sees the new
 * data. query and listed first check the predicate's field names and return nothing for an unknown
 * one. reload refreshes a cached row or marks it deleted.
 */
#include "RecordReader.h"

#include "DatabaseSchema.h"
#include "Library.h"
#include "Logging.h"
#include "Photo.h"
#include "RealmManager.h"
#include "SqlStatement.h"

using DatabaseSchema::selectSql;

RecordReader::RecordReader(sqlite3 *db, RealmManager *realm)
    : m_db(db)
    , m_realm(realm)
{
}

RecordReader::RowPtr RecordReader::cached(const RecordSchema &schema, const QString &id) const
{
    // lock() gives null once no object holds the row, so an expired entry reads as a miss.
    return m_rows.value(&schema).value(id).lock();
}

void RecordReader::adopt(const RowPtr &row)
{
    auto &rows = m_rows[row->schema];
    // Expired entries are swept only when the size is a multiple of 1024 from 1024 up (1024, 2048,
    // ...); between sweeps dead entries stay.
    if (rows.size() >= 1024 && rows.size() % 1024 == 0) // drop the entries of records nobody holds
        rows.removeIf([](const auto &entry) { return entry.value().expired(); });
    // An entry for the same id is replaced.
    rows.insert(row->values.value(0).toString(), row);
}

RecordReader::RowPtr RecordReader::find(const RecordSchema &schema, const QString &id)
{
    // Only the first matching row is returned; value(0) gives a null pointer when none matched.
    return rows(schema, selectSql(schema, QStringLiteral("t")) + u" WHERE t.\"id\" = ?", {id}).value(0);
}

QList<RecordReader::RowPtr> RecordReader::query(const RecordSchema &schema, const Predicate &where)
{
    if (!knows(schema, where))
        return {};
    const QString alias = QStringLiteral("t");
    return rows(schema, selectSql(schema, alias) % u" WHERE " % where.sql(alias) % u" ORDER BY t.\"_key\"",
                where.arguments());
}

QList<RecordReader::RowPtr> RecordReader::listed(const RecordRow &library, const Predicate &where)
{
    const RecordSchema &photo = Photo::schema();
    if (!knows(photo, where))
        return {};
    const QString alias = QStringLiteral("p");
    // The predicate's arguments follow the library key, matching the order of the placeholders in
    // the SQL.
    return rows(photo,
                selectSql(photo, alias) % u" JOIN \"Library_photos\" lp ON lp.\"photo\" = p.\"_key\""
                                          u" WHERE lp.\"library\" = ? AND "
                    % where.sql(alias) % u" ORDER BY lp.\"position\"",
                QVariantList{library.key} + where.arguments());
}

QList<RecordReader::RowPtr> RecordReader::librariesListing(const RecordRow &photo)
{
    const RecordSchema &library = Library::schema();
    // Each join row yields a result, so a library listing the photo twice returns its row twice.
    return rows(library,
                selectSql(library, QStringLiteral("l")) % u" JOIN \"Library_photos\" lp ON lp.\"library\" = l.\"_key\""
                                                          u" WHERE lp.\"photo\" = ? ORDER BY l.\"_key\", lp.\"position\"",
                {photo.key});
}

void RecordReader::reload(const RecordSchema &schema, const QString &id)
{
    const RowPtr row = cached(schema, id);
    if (!row)
        return;
    SqlStatement statement(m_db, selectSql(schema, QStringLiteral("t")) + u" WHERE t.\"id\" = ?");
    statement.bind(1, id);
    if (statement.next()) {
        fromStatement(schema, statement);
    } else if (!statement.failed()) {
        row->invalidated = true;
        m_rows[&schema].remove(id);
    }
}

QList<RecordReader::RowPtr> RecordReader::rows(const RecordSchema &schema, const QString &sql,
                                               const QVariantList &arguments)
{
    QList<RowPtr> out;
    SqlStatement statement(m_db, sql);
    statement.bind(arguments);
    while (statement.next())
        out << fromStatement(schema, statement);
    if (statement.failed())
        qCWarning(lcDb) << "DB: query failed:" << statement.errorMessage();
    return out;
}

RecordReader::RowPtr RecordReader::fromStatement(const RecordSchema &schema, const SqlStatement &statement)
{
    QVariantList values;
    values.reserve(schema.fields.size());
    for (int i = 0; i < schema.fields.size(); ++i)
        values << RecordSchema::fromColumn(schema.fields.at(i).kind, statement.value(1 + i));
    RowPtr row = cached(schema, values.value(0).toString());
    if (!row) {
        row = std::make_shared<RecordRow>();
        row->schema = &schema;
        row->values = values;
        // adopt reads the id from values[0], so values are set before it is called.
        adopt(row);
    }
    row->values = values;
    row->key = statement.intValue(0);
    row->realm = m_realm;
    // Every read clears the deleted flag of a row it returns.
    row->invalidated = false;
    return row;
}

bool RecordReader::knows(const RecordSchema &schema, const Predicate &where) const
{
    for (const QString &field : where.fields()) {
        if (schema.indexOf(field) < 0) {
            qCWarning(lcDb) << "DB:" << schema.typeName << "has no field" << field;
            return false;
        }
    }
    return true;
}
