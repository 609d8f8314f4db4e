#pragma once

#include "Predicate.h"
#include "RecordObject.h"

#include <QHash>
#include <QList>

#include <memory>

struct sqlite3;
class SqlStatement;

// Reads stored records into live rows and keeps one row per record (the identity map), shared by
// every object of that record, for as long as some object holds it.
class RecordReader
{
public:
    using RowPtr = std::shared_ptr<RecordRow>;

    RecordReader(sqlite3 *db, RealmManager *realm);

    // The live row of a record, if an object still holds it.
    RowPtr cached(const RecordSchema &schema, const QString &id) const;
    // Makes `row` the live row of its record.
    void adopt(const RowPtr &row);

    RowPtr find(const RecordSchema &schema, const QString &id);
    // Records passing `where` in stored order; none when `where` names a field the type lacks.
    QList<RowPtr> query(const RecordSchema &schema, const Predicate &where);
    // The photos of a library's list passing `where`, in list order.
    QList<RowPtr> listed(const RecordRow &library, const Predicate &where);
    // The libraries whose lists hold the photo.
    QList<RowPtr> librariesListing(const RecordRow &photo);
    // Takes the stored values again; a record that is gone is marked deleted and forgotten.
    void reload(const RecordSchema &schema, const QString &id);

private:
    QList<RowPtr> rows(const RecordSchema &schema, const QString &sql, const QVariantList &arguments);
    RowPtr fromStatement(const RecordSchema &schema, const SqlStatement &statement);
    bool knows(const RecordSchema &schema, const Predicate &where) const;

    sqlite3 *m_db;
    RealmManager *m_realm;
    QHash<const RecordSchema *, QHash<QString, std::weak_ptr<RecordRow>>> m_rows;
};
