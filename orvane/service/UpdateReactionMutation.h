#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"

// Changes a reaction's type or status. Defined with the service's schema; nothing sends it yet.
class UpdateReactionMutation final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        using GraphQLObject::GraphQLObject;

        // typename "Reaction"
        struct UpdateReaction : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;
            std::optional<QString> id() const { return string(QStringLiteral("id")); }
            std::optional<QString> photoId() const { return string(QStringLiteral("photoId")); }
            std::optional<QString> deviceId() const { return string(QStringLiteral("deviceId")); }
            std::optional<QString> type() const { return string(QStringLiteral("type")); }
            std::optional<QString> insertedAt() const { return string(QStringLiteral("insertedAt")); }
            std::optional<QString> updatedAt() const { return string(QStringLiteral("updatedAt")); }
            std::optional<QString> status() const { return string(QStringLiteral("status")); }
            static const GraphQLFields &fields();
        };

        // typename "RootMutationType"
        std::optional<UpdateReaction> updateReaction() const { return object<UpdateReaction>(QStringLiteral("updateReaction")); }
        static const GraphQLFields &fields();
    };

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
    QString operationDefinition() const override;
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "UpdateReactionMutation"; }
};
