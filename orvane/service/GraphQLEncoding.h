#pragma once

#include "InputField.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// A GraphQL [String] or [ID] value: a list whose elements may be none.
using GraphQLStringList = QList<std::optional<QString>>;

// How variables and input fields become JSON: a value as its JSON form, none as null. An input
// object is the JSON object of the fields that were given (its graphQLMap()).
namespace GraphQLEncoding {

inline QJsonValue encode(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
inline QJsonValue encode(const std::optional<qint64> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
inline QJsonValue encode(const std::optional<double> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
inline QJsonValue encode(const std::optional<bool> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

inline QJsonValue encode(const std::optional<GraphQLStringList> &v)
{
    if (!v)
        return QJsonValue::Null;
    QJsonArray array;
    for (const auto &element : *v)
        array.append(encode(element));
    return array;
}

// An input object (anything with graphQLMap()).
template <typename Input>
QJsonValue encode(const std::optional<Input> &v)
{
    return v ? QJsonValue(v->graphQLMap()) : QJsonValue(QJsonValue::Null);
}

// Puts an input field into its object only when it was given.
template <typename T>
void insert(QJsonObject &object, const QString &key, const InputField<T> &field)
{
    if (field.isGiven())
        object.insert(key, encode(field.value()));
}

} // namespace GraphQLEncoding
