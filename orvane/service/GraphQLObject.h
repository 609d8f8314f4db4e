#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

// A typename as a template argument: typeNames<"Photo">().
template <std::size_t N>
struct GraphQLTypeName
{
    constexpr GraphQLTypeName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// A validated result object of a GraphQL answer. `resultMap` keeps the selected fields under their
// response keys, converted to their types (QString, qint64, double, bool, a nested QVariantMap, a
// QVariantList of maps), a null as an invalid QVariant. The typed result types derive from it and
// add one accessor per field. Reading never fails: a missing entry, a null and a value of another
// type all read as none.
//
// Each typed result type also has the list of typenames it stands for (`possibleTypes()`), its
// field list (`fields()`), an initializer that takes every field (each none by default) and sets
// "__typename", and a writer per field; the program itself only reads answers.
class GraphQLObject
{
public:
    GraphQLObject() = default;
    explicit GraphQLObject(QVariantMap resultMap) : m_resultMap(std::move(resultMap)) {}

    const QVariantMap &resultMap() const { return m_resultMap; }

    // "__typename": always present in a validated object.
    QString typeName() const { return m_resultMap.value(QStringLiteral("__typename")).toString(); }
    void setTypeName(const QString &typeName) { m_resultMap.insert(QStringLiteral("__typename"), typeName); }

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

    // Stores a field's value under its key as an answer would hold it: a nested object as its map,
    // a list of objects as a list of maps, none as an entry without a value.
    template <typename T>
    void set(const QString &key, const std::optional<T> &value)
    {
        m_resultMap.insert(key, variantOf(value));
    }

protected:
    // The typename list of a result type (always one name), made once per process.
    template <GraphQLTypeName name>
    static const QStringList &typeNames()
    {
        static const QStringList list{QString::fromLatin1(name.text)};
        return list;
    }

    // The map a field-taking initializer starts from: "__typename" alone.
    static QVariantMap typedMap(const QString &typeName) { return {{QStringLiteral("__typename"), typeName}}; }

private:
    template <typename T>
    struct IsObjectList : std::false_type
    {
    };
    template <typename T>
    struct IsObjectList<QList<std::optional<T>>> : std::is_base_of<GraphQLObject, T>
    {
    };

    template <typename T>
    static QVariant variantOf(const std::optional<T> &value)
    {
        if (!value)
            return QVariant();
        if constexpr (std::is_base_of_v<GraphQLObject, T>) {
            return value->resultMap();
        } else if constexpr (IsObjectList<T>::value) {
            QVariantList list;
            for (const auto &element : *value)
                list.append(element ? QVariant(element->resultMap()) : QVariant());
            return list;
        } else {
            return QVariant::fromValue(*value);
        }
    }

    QVariantMap m_resultMap;
};
