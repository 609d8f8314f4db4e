#pragma once

#include "RecordSchema.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class RealmManager;
class RecordObject;

// The values behind record objects. Every object bound to one stored record shares its row, so a
// write made through one object shows in all of them, and all answer "deleted" once it is removed.
struct RecordRow
{
    const RecordSchema *schema = nullptr;
    QVariantList values;
    QPointer<RealmManager> realm; // the database that stores it; null while unmanaged
    qint64 key = 0;               // the row's key in its table
    bool invalidated = false;     // it was stored and has been deleted
    std::weak_ptr<RecordObject> object; // the object that lookups hand out while it lives
};

// Base of the stored record types (Photo, Library, LIST). An object is either unmanaged (a plain
// value of its own, bound to no thread) or the live view of a stored record (GUI thread only).
// Setting a field of a stored record must happen inside RealmManager::write().
class RecordObject
{
public:
    RecordObject(const RecordObject &) = delete;
    RecordObject &operator=(const RecordObject &) = delete;

    const RecordSchema &objectSchema() const { return *m_row->schema; }
    // A live stored record (false for unmanaged objects and for deleted records).
    bool isManaged() const;
    // It was stored and has been deleted since: derived values are absent from then on.
    bool isInvalidated() const { return m_row->invalidated; }
    RealmManager *realm() const;
    // Both objects stand for the same stored record (or are the same object).
    bool isSameObject(const RecordObject &other) const;

    // A stored field by name (an invalid QVariant when absent or unknown).
    QVariant value(QStringView field) const;

protected:
    explicit RecordObject(const RecordSchema &schema);
    friend class Library; // reads the rows of the photos it lists
    explicit RecordObject(std::shared_ptr<RecordRow> row);
    ~RecordObject() = default;

    const RecordRow &row() const { return *m_row; }
    QVariant field(int index) const { return m_row->values.value(index); }
    QString text(int index) const { return field(index).toString(); }
    qint64 integer(int index) const { return field(index).toLongLong(); }
    std::optional<qint64> optionalInteger(int index) const;
    bool boolean(int index) const { return field(index).toBool(); }
    std::optional<bool> optionalBoolean(int index) const;
    QDateTime date(int index) const { return field(index).toDateTime(); }

    // Unmanaged: changes this object. Stored: writes through the database (inside a write).
    void setField(int index, const QVariant &value);

    // Copies every stored field that holds a value onto `copy`, which keeps its defaults for the
    // absent ones (the detached copy).
    void copyPresentFieldsTo(RecordObject &copy) const;

private:
    std::shared_ptr<RecordRow> m_row;
    friend class RealmManager;
};
