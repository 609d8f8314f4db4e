#pragma once

#include "GraphQLObject.h"
#include "GraphQLOperation.h"

// The photo lists, one popover tab each. Declares no variables: "variables" is sent as null.
class ListsQuery final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        using GraphQLObject::GraphQLObject;

        // typename "SimpleList"
        struct List : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;
            std::optional<QString> id() const { return string(QStringLiteral("id")); }
            std::optional<QString> name() const { return string(QStringLiteral("name")); }
            std::optional<QString> type() const { return string(QStringLiteral("type")); }
            std::optional<QString> link() const { return string(QStringLiteral("link")); }
            std::optional<qint64> position() const { return integer(QStringLiteral("position")); }
            std::optional<QString> description() const { return string(QStringLiteral("description")); }
            static const GraphQLFields &fields();
        };

        // typename "RootQueryType"
        std::optional<QList<std::optional<List>>> lists() const { return objects<List>(QStringLiteral("lists")); }
        static const GraphQLFields &fields();
    };

    Kind kind() const override { return Kind::Query; }
    QString operationName() const override { return QStringLiteral("Lists"); }
    std::optional<QJsonObject> variables() const override { return std::nullopt; }
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "ListsQuery"; }
};
