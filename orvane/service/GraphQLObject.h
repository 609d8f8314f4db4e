#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// A validated result object of a GraphQL answer. `resultMap` keeps the selected fields under their
// response keys, converted to their types (QString, qint64, double, bool, a nested QVariantMap, a
// QVariantList of maps), a null as an invalid QVariant. The typed result types derive from it and
// add one accessor per field. Reading never fails: a missing entry, a null and a value of another
// type all read as none.
class GraphQLObject
{
public:
    GraphQLObject() = default;
    explicit GraphQLObject(QVariantMap resultMap) : m_resultMap(std::move(resultMap)) {}

    const QVariantMap &resultMap() const { return m_resultMap; }

    // "__typename": always present in a validated object.
    QString typeName() const { return m_resultMap.value(QStringLiteral("__typename")).toString(); }

    std::optional<QString> string(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<bool> flag(const QString &key) const;

    template <typename T = GraphQLObject>
    std::optional<T> object(const QString &key) const
    {
        const QVariant value = m_resultMap.value(key);
        if (value.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        return T(value.toMap());
    }

    // A list of objects reads as none unless every element is an object or a null.
    template <typename T = GraphQLObject>
    std::optional<QList<std::optional<T>>> objects(const QString &key) const
    {
        const QVariant value = m_resultMap.value(key);
        if (value.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QList<std::optional<T>> out;
        for (const QVariant &element : value.toList()) {
            if (element.typeId() == QMetaType::QVariantMap)
                out.append(T(element.toMap()));
            else if (!element.isValid())
                out.append(std::nullopt);
            else
                return std::nullopt;
        }
        return out;
    }

private:
    QVariantMap m_resultMap;
};
