#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The stored shape of one record type: its type name in the database and its stored fields in
// declaration order. Field 0 is always the primary key "id" (text). Values travel as QVariant:
// QString for text, qint64 for integers, bool, QDateTime (UTC) for dates, and an invalid QVariant
// for an absent value.
struct RecordSchema
{
    enum class Kind { Text, OptionalText, Integer, OptionalInteger, Boolean, OptionalBoolean, Date };

    struct Field
    {
        QString name;
        Kind kind;
    };

    QString typeName;
    QList<Field> fields;
    // The values of a newly made record of this type (dates "now", fresh identifiers...).
    QVariantList (*makeDefaults)() = nullptr;

    int indexOf(QStringView name) const;
    static bool isOptional(Kind kind);

    // Brings `value` to the canonical type of the field's kind. False when it cannot hold that
    // kind (an absent value for a required field included).
    static bool normalize(Kind kind, const QVariant &value, QVariant *out);
    // The field value for what SQLite returned for its column.
    static QVariant fromColumn(Kind kind, const QVariant &column);
    // The SQL column type and default used when the table is made or the column added.
    static QString columnDefinition(const Field &field);
};
