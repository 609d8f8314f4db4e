/*
 * Declares the CreateReaction mutation. photoId, type and screens are public members that
 * variables() encodes under the names declaredVariables() types as ID, String and [String]. Data
 * models the answer, whose createReaction extends GraphQLReaction with a photoUrl entry.
 */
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
        // typename "Reaction", with the address of the picture prepared for the screens sent.
        struct CreateReaction : GraphQLReaction
        {
            // Wraps an existing result map as it stands.
            explicit CreateReaction(QVariantMap resultMap) : GraphQLReaction(std::move(resultMap)) {}
            explicit CreateReaction(const std::optional<QString> &id = {}, const std::optional<QString> &photoId = {},
                                    const std::optional<QString> &photoUrl = {},
                                    const std::optional<QString> &deviceId = {}, const std::optional<QString> &type = {},
                                    const std::optional<QString> &insertedAt = {},
                                    const std::optional<QString> &updatedAt = {},
                                    const std::optional<QString> &status = {})
                : GraphQLReaction(id, photoId, deviceId, type, insertedAt, updatedAt, status)
            {
                setPhotoUrl(photoUrl);
            }

            std::optional<QString> photoUrl() const { return string(QStringLiteral("photoUrl")); }
            void setPhotoUrl(const std::optional<QString> &v) { set(QStringLiteral("photoUrl"), v); }
            static const GraphQLFields &fields();
        };

        // typename "RootMutationType"
        using GraphQLObject::GraphQLObject;
        explicit Data(const std::optional<CreateReaction> &createReaction = {})
            : GraphQLObject(typedMap(possibleTypes().constFirst()))
        {
            setCreateReaction(createReaction);
        }

        std::optional<CreateReaction> createReaction() const { return object<CreateReaction>(QStringLiteral("createReaction")); }
        void setCreateReaction(const std::optional<CreateReaction> &v) { set(QStringLiteral("createReaction"), v); }

        static const QStringList &possibleTypes() { return typeNames<"RootMutationType">(); }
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
        // These names must stay in step with the keys that variables() writes in the .cpp.
        return {{QStringLiteral("photoId"), QStringLiteral("ID")}, {QStringLiteral("type"), QStringLiteral("String")},
                {QStringLiteral("screens"), QStringLiteral("[String]")}};
    }
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "CreateReactionMutation"; }
};
