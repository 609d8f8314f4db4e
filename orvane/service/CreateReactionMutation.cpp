#include "CreateReactionMutation.h"

QString CreateReactionMutation::operationDefinition() const
{
    return QStringLiteral(R"(mutation CreateReaction($photoId: ID, $type: String, $screens: [String]) {
  createReaction(photoId: $photoId, type: $type, screens: $screens) {
    __typename
    id
    photoId
    photoUrl
    deviceId
    type
    insertedAt
    updatedAt
    status
  }
})");
}

std::optional<QJsonObject> CreateReactionMutation::variables() const
{
    using GraphQLEncoding::encode;
    return QJsonObject{
        {QStringLiteral("photoId"), encode(photoId)},
        {QStringLiteral("type"), encode(type)},
        {QStringLiteral("screens"), encode(screens)},
    };
}

const GraphQLFields &CreateReactionMutation::Data::CreateReaction::fields()
{
    using T = GraphQLField::Type;
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("id"), T::Id),
        GraphQLField::scalar(QStringLiteral("photoId"), T::String),
        GraphQLField::scalar(QStringLiteral("photoUrl"), T::String),
        GraphQLField::scalar(QStringLiteral("deviceId"), T::String),
        GraphQLField::scalar(QStringLiteral("type"), T::String),
        GraphQLField::scalar(QStringLiteral("insertedAt"), T::String),
        GraphQLField::scalar(QStringLiteral("updatedAt"), T::String),
        GraphQLField::scalar(QStringLiteral("status"), T::String),
    };
    return f;
}

const GraphQLFields &CreateReactionMutation::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::object(QStringLiteral("createReaction"), CreateReaction::fields())};
    return f;
}
