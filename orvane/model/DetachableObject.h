#pragma once

#include <QList>

#include <memory>

// Detached copies of a to-many list of records: a new list of unmanaged copies, in the same order,
// free of the database and of its thread. (Each record type has its own detachedCopy().)
template <class T>
QList<std::shared_ptr<T>> detachedCopy(const QList<std::shared_ptr<T>> &records)
{
    QList<std::shared_ptr<T>> copies;
    copies.reserve(records.size());
    for (const auto &record : records)
        copies << (record ? record->detachedCopy() : record);
    return copies;
}
