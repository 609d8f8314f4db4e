#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"
#include "GraphQLReaction.h"

// A user's reaction to a photo ("PICK", "TRASH"); with screens the answer carries the address of
// a picture prepared for them.
class CreateReactionMutation final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        using GraphQLObject::GraphQLObject;

        // typename "Reaction", with the address of the picture prepared for the screens sent.
        struct CreateReaction : GraphQLReaction
        {
            using GraphQLReaction::GraphQLReaction;
            std::optional<QString> photoUrl() const { return string(QStringLiteral("photoUrl")); }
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
    GraphQLVariables declaredVariables() const override
    {
        return {{QStringLiteral("photoId"), QStringLiteral("ID")}, {QStringLiteral("type"), QStringLiteral("String")},
                {QStringLiteral("screens"), QStringLiteral("[String]")}};
    }
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "CreateReactionMutation"; }
};
