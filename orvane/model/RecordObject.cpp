/*
 * Gives every record object a shared RecordRow, so objects bound to the same stored record read
 * and write the same values. Reads index straight into the row's value list. Writes are first
 * normalized to the field's kind. They are then stored in the row when unmanaged, or passed to the
 * realm's writeField when stored. A deleted record refuses writes.
 */
#include "RecordObject.h"

#include "Logging.h"
#include "RealmManager.h"

RecordObject::RecordObject(const RecordSchema &schema)
    : m_row(std::make_shared<RecordRow>())
{
    // The row keeps only a pointer to the schema, so the schema must outlive every object made
    // from it.
    m_row->schema = &schema;
    m_row->values = schema.makeDefaults();
}

RecordObject::RecordObject(std::shared_ptr<RecordRow> row)
    : m_row(std::move(row))
{
}

bool RecordObject::isManaged() const
{
    // A QPointer whose realm has been destroyed reads as null, so such a record also counts as
    // unmanaged.
    return m_row->realm && !m_row->invalidated;
}

RealmManager *RecordObject::realm() const
{
    return m_row->realm.data();
}

bool RecordObject::isSameObject(const RecordObject &other) const
{
    // Compares row pointers, not values: two unmanaged objects with equal fields are still
    // different objects.
    return m_row == other.m_row;
}

QVariant RecordObject::value(QStringView name) const
{
    return field(objectSchema().indexOf(name));
}

std::optional<qint64> RecordObject::optionalInteger(int index) const
{
    const QVariant v = field(index);
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

std::optional<bool> RecordObject::optionalBoolean(int index) const
{
    const QVariant v = field(index);
    return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

void RecordObject::setField(int index, const QVariant &value)
{
    const RecordSchema::Field &f = objectSchema().fields.at(index);
    QVariant normalized;
    // A refused value, including an absent one for a required field, leaves the field as it was.
    if (!RecordSchema::normalize(f.kind, value, &normalized)) {
        qCWarning(lcDb) << "DB: refused value" << value << "for" << objectSchema().typeName << f.name;
        return;
    }
    if (m_row->invalidated) {
        qCWarning(lcDb) << "DB: cannot set" << f.name << "of a deleted" << objectSchema().typeName;
        return;
    }
    if (m_row->realm)
        m_row->realm->writeField(*m_row, index, normalized);
    else
        m_row->values[index] = normalized;
}

void RecordObject::copyPresentFieldsTo(RecordObject &copy) const
{
    const int count = int(objectSchema().fields.size());
    for (int i = 0; i < count; ++i) {
        const QVariant v = field(i);
        // Field i is written by index into the copy, so `copy` must share this schema; absent
        // fields keep the copy's defaults.
        if (v.isValid())
            copy.m_row->values[i] = v;
    }
}
