#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"

// A user's reaction to a photo ("PICK", "TRASH"); with screens the answer carries the address of
// a picture prepared for them.
class CreateReactionMutation final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        using GraphQLObject::GraphQLObject;

        // typename "Reaction"
        struct CreateReaction : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;
            std::optional<QString> id() const { return string(QStringLiteral("id")); }
            std::optional<QString> photoId() const { return string(QStringLiteral("photoId")); }
            std::optional<QString> photoUrl() const { return string(QStringLiteral("photoUrl")); }
            std::optional<QString> deviceId() const { return string(QStringLiteral("deviceId")); }
            std::optional<QString> type() const { return string(QStringLiteral("type")); }
            std::optional<QString> insertedAt() const { return string(QStringLiteral("insertedAt")); }
            std::optional<QString> updatedAt() const { return string(QStringLiteral("updatedAt")); }
            std::optional<QString> status() const { return string(QStringLiteral("status")); }
            static const GraphQLFields &fields();
        };

        // typename "RootMutationType"
        std::optional<CreateReaction> createReaction() const { return object<CreateReaction>(QStringLiteral("createReaction")); }
        static const GraphQLFields &fields();
    };

    explicit CreateReactionMutation(std::optional<QString> photoId = {}, std::optional<QString> type = {},
                                    std::optional<GraphQLStringList> screens = {})
        : photoId(std::move(photoId)), type(std::move(type)), screens(std::move(screens))
    {
    }

    std::optional<QString> photoId;
    std::optional<QString> type;
    std::optional<GraphQLStringList> screens;

    Kind kind() const override { return Kind::Mutation; }
    QString operationName() const override { return QStringLiteral("CreateReaction"); }
    QString operationDefinition() const override;
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "CreateReactionMutation"; }
};
