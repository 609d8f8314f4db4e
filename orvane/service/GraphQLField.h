#pragma once

#include <QString>

#include <vector>

// One selected field of a GraphQL document, as an answer is checked against it. The documents we
// send use only these shapes: nullable scalars, the non-null "__typename", nullable objects and
// nullable lists of nullable objects.
struct GraphQLField
{
    enum class Type { String, Id, Int, Float, Boolean, Object, ObjectList };

    QString name; // also the response key: the documents use no aliases
    Type type = Type::String;
    bool nonNull = false;
    std::vector<GraphQLField> fields; // the selection of an Object, or of each ObjectList element

    static GraphQLField typeName() { return {QStringLiteral("__typename"), Type::String, true, {}}; }
    static GraphQLField scalar(const QString &name, Type type) { return {name, type, false, {}}; }
    static GraphQLField object(const QString &name, std::vector<GraphQLField> fields)
    {
        return {name, Type::Object, false, std::move(fields)};
    }
    static GraphQLField objectList(const QString &name, std::vector<GraphQLField> fields)
    {
        return {name, Type::ObjectList, false, std::move(fields)};
    }
};

using GraphQLFields = std::vector<GraphQLField>;
