/*
 * Converts field values between what callers pass, what rows hold and what SQLite returns.
 * normalize checks and converts values written by callers. fromColumn converts query results.
 * columnDefinition gives the column type for each kind. Dates travel as milliseconds since the
 * epoch in INTEGER columns, and booleans as 0 or 1.
 */
#include "RecordSchema.h"

#include <QDateTime>

int RecordSchema::indexOf(QStringView name) const
{
    // Linear search: the first field with the name wins, and an unknown name gives -1.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name == name)
            return i;
    }
    return -1;
}

bool RecordSchema::isOptional(Kind kind)
{
    return kind == Kind::OptionalText || kind == Kind::OptionalInteger || kind == Kind::OptionalBoolean;
}

bool RecordSchema::normalize(Kind kind, const QVariant &value, QVariant *out)
{
    // A null QString and an invalid QDateTime count as absent, like an invalid QVariant; an empty
    // "" is a value.
    const bool absent = !value.isValid()
        || (value.typeId() == QMetaType::QString && value.toString().isNull())
        || (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid());
    if (absent) {
        *out = QVariant();
        return isOptional(kind);
    }
    switch (kind) {
    case Kind::Text:
    case Kind::OptionalText:
        if (value.typeId() != QMetaType::QString)
            return false;
        *out = value;
        return true;
    case Kind::Integer:
    case Kind::OptionalInteger: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // toLongLong also succeeds on texts such as "12" and on bools, so those types are refused
        // explicitly.
        if (!ok || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool)
            return false;
        *out = QVariant::fromValue<qint64>(n);
        return true;
    }
    case Kind::Boolean:
    case Kind::OptionalBoolean:
        if (value.typeId() != QMetaType::Bool && value.typeId() != QMetaType::LongLong
            && value.typeId() != QMetaType::Int)
            return false;
        *out = value.toBool();
        return true;
    case Kind::Date:
        if (value.typeId() != QMetaType::QDateTime)
            return false;
        *out = value.toDateTime().toUTC();
        return true;
    }
    return false;
}

QVariant RecordSchema::fromColumn(Kind kind, const QVariant &column)
{
    if (!column.isValid())
        return {};
    switch (kind) {
    case Kind::Text:
    case Kind::OptionalText:
        return column.toString();
    case Kind::Integer:
    case Kind::OptionalInteger:
        return QVariant::fromValue<qint64>(column.toLongLong());
    case Kind::Boolean:
    case Kind::OptionalBoolean:
        // Any nonzero stored integer reads as true.
        return column.toLongLong() != 0;
    case Kind::Date:
        return QDateTime::fromMSecsSinceEpoch(column.toLongLong(), Qt::UTC);
    }
    return {};
}

QString RecordSchema::columnDefinition(const Field &field)
{
    switch (field.kind) {
    case Kind::Text:
        // Required kinds are NOT NULL with a default, so a column added to an existing table fills
        // old rows with '' or 0.
        return QStringLiteral("TEXT NOT NULL DEFAULT ''");
    case Kind::OptionalText:
        return QStringLiteral("TEXT");
    case Kind::Integer:
    case Kind::Boolean:
    case Kind::Date:
        // A date column's default 0 reads back through fromColumn as the start of the epoch in
        // UTC.
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case Kind::OptionalInteger:
    case Kind::OptionalBoolean:
        return QStringLiteral("INTEGER");
    }
    return QStringLiteral("TEXT");
}
