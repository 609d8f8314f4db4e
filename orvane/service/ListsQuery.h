/*
 * Declares the Lists query and its typed answer. Data wraps the root object, whose one "lists"
 * entry holds List objects. Each List accessor reads or writes one named entry through
 * GraphQLObject's string, integer, objects and set helpers. The operation reports a query named
 * "Lists" and takes Data::fields() as its selections, so what is asked and what the accessors read
 * come from the same field names.
 */
#pragma once

#include "GraphQLObject.h"
#include "GraphQLOperation.h"

// The photo lists, one popover tab each. Declares no variables: "variables" is sent as null.
class ListsQuery final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        // typename "SimpleList"
        struct List : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;
            // Every parameter defaults to none, so List() is also the no-argument constructor;
            // each value is still handed to its setter.
            explicit List(const std::optional<QString> &id = {}, const std::optional<QString> &name = {},
                          const std::optional<QString> &type = {}, const std::optional<QString> &link = {},
                          std::optional<qint64> position = {}, const std::optional<QString> &description = {});

            std::optional<QString> id() const { return string(QStringLiteral("id")); }
            void setId(const std::optional<QString> &v) { set(QStringLiteral("id"), v); }
            std::optional<QString> name() const { return string(QStringLiteral("name")); }
            void setName(const std::optional<QString> &v) { set(QStringLiteral("name"), v); }
            std::optional<QString> type() const { return string(QStringLiteral("type")); }
            void setType(const std::optional<QString> &v) { set(QStringLiteral("type"), v); }
            std::optional<QString> link() const { return string(QStringLiteral("link")); }
            void setLink(const std::optional<QString> &v) { set(QStringLiteral("link"), v); }
            // Position is the only integer field and is read as qint64; the others are text, with
            // "id" declared as an Id scalar in fields().
            std::optional<qint64> position() const { return integer(QStringLiteral("position")); }
            void setPosition(std::optional<qint64> v) { set(QStringLiteral("position"), v); }
            std::optional<QString> description() const { return string(QStringLiteral("description")); }
            void setDescription(const std::optional<QString> &v) { set(QStringLiteral("description"), v); }

            // The single typename here is the one the constructor uses to type its map.
            static const QStringList &possibleTypes() { return typeNames<"SimpleList">(); }
            static const GraphQLFields &fields();
        };

        // typename "RootQueryType"
        using GraphQLObject::GraphQLObject;
        explicit Data(const std::optional<QList<std::optional<List>>> &lists = {});

        // Both the list and each element are optional, so a null "lists", an empty list and a list
        // holding a null element are three different answers.
        std::optional<QList<std::optional<List>>> lists() const { return objects<List>(QStringLiteral("lists")); }
        void setLists(const std::optional<QList<std::optional<List>>> &v) { set(QStringLiteral("lists"), v); }

        static const QStringList &possibleTypes() { return typeNames<"RootQueryType">(); }
        static const GraphQLFields &fields();
    };

    Kind kind() const override { return Kind::Query; }
    QString operationName() const override { return QStringLiteral("Lists"); }
    std::optional<QJsonObject> variables() const override { return std::nullopt; }
    // The selections come from Data::fields(), so adding a field there and here is what changes
    // the request.
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "ListsQuery"; }
};
