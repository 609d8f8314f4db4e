/*
 * Declares the UpdateReaction mutation. It takes three optional string variables naming the
 * reaction and its new type and status. Its typed answer is a root object whose updateReaction
 * field is read as GraphQLReaction. The answer type adds only its own fields(), so the reaction
 * fields requested here are chosen apart from those of other operations that use GraphQLReaction.
 */
#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"
#include "GraphQLReaction.h"

// Changes a reaction's type or status. Defined with the service's schema; nothing sends it yet.
class UpdateReactionMutation final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        // typename "Reaction"
        struct UpdateReaction : GraphQLReaction
        {
            using GraphQLReaction::GraphQLReaction;
            // Constructors and accessors are GraphQLReaction's; only this selection list is this
            // mutation's own.
            static const GraphQLFields &fields();
        };

        // typename "RootMutationType"
        using GraphQLObject::GraphQLObject;
        // Starts from a map stamped with the first of possibleTypes(), then stores the reaction,
        // or leaves it unset when none is given.
        explicit Data(const std::optional<UpdateReaction> &updateReaction = {})
            : GraphQLObject(typedMap(possibleTypes().constFirst()))
        {
            setUpdateReaction(updateReaction);
        }

        std::optional<UpdateReaction> updateReaction() const { return object<UpdateReaction>(QStringLiteral("updateReaction")); }
        void setUpdateReaction(const std::optional<UpdateReaction> &v) { set(QStringLiteral("updateReaction"), v); }

        static const QStringList &possibleTypes() { return typeNames<"RootMutationType">(); }
        static const GraphQLFields &fields();
    };

    // id, type and status are public, so a caller may also set them after construction;
    // variables() reads their values whenever it is called.
    explicit UpdateReactionMutation(std::optional<QString> id = {}, std::optional<QString> type = {},
                                    std::optional<QString> status = {})
        : id(std::move(id)), type(std::move(type)), status(std::move(status))
    {
    }

    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<QString> status;

    Kind kind() const override { return Kind::Mutation; }
    QString operationName() const override { return QStringLiteral("UpdateReaction"); }
    // id is declared as ID and the other two as String. These names must stay in step with the
    // keys variables() writes.
    GraphQLVariables declaredVariables() const override
    {
        return {{QStringLiteral("id"), QStringLiteral("ID")}, {QStringLiteral("type"), QStringLiteral("String")},
                {QStringLiteral("status"), QStringLiteral("String")}};
    }
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "UpdateReactionMutation"; }
};
