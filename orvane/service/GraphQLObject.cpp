/*
 * Implements GraphQLObject's scalar readers, each of which returns a value only when the stored
 * QVariant has exactly the matching metatype.
 */
#include "GraphQLObject.h"

namespace {
template <typename T>
std::optional<T> typed(const QVariantMap &map, const QString &key, QMetaType::Type type)
{
    const QVariant value = map.value(key);
    if (value.typeId() != type)
        return std::nullopt;
    return value.value<T>();
}
} // namespace

std::optional<QString> GraphQLObject::string(const QString &key) const
{
    return typed<QString>(m_resultMap, key, QMetaType::QString);
}

std::optional<qint64> GraphQLObject::integer(const QString &key) const
{
    // Only LongLong counts, so an entry stored as a plain int such as 5 reads as none.
    return typed<qint64>(m_resultMap, key, QMetaType::LongLong);
}

std::optional<double> GraphQLObject::number(const QString &key) const
{
    return typed<double>(m_resultMap, key, QMetaType::Double);
}

std::optional<bool> GraphQLObject::flag(const QString &key) const
{
    return typed<bool>(m_resultMap, key, QMetaType::Bool);
}
