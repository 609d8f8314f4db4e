#include "UpdateReactionMutation.h"

QString UpdateReactionMutation::operationDefinition() const
{
    return QStringLiteral(R"(mutation UpdateReaction($id: ID, $type: String, $status: String) {
  updateReaction(id: $id, type: $type, status: $status) {
    __typename
    id
    photoId
    deviceId
    type
    insertedAt
    updatedAt
    status
  }
})");
}

std::optional<QJsonObject> UpdateReactionMutation::variables() const
{
    using GraphQLEncoding::encode;
    return QJsonObject{
        {QStringLiteral("id"), encode(id)},
        {QStringLiteral("type"), encode(type)},
        {QStringLiteral("status"), encode(status)},
    };
}

const GraphQLFields &UpdateReactionMutation::Data::UpdateReaction::fields()
{
    using T = GraphQLField::Type;
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("id"), T::Id),
        GraphQLField::scalar(QStringLiteral("photoId"), T::String),
        GraphQLField::scalar(QStringLiteral("deviceId"), T::String),
        GraphQLField::scalar(QStringLiteral("type"), T::String),
        GraphQLField::scalar(QStringLiteral("insertedAt"), T::String),
        GraphQLField::scalar(QStringLiteral("updatedAt"), T::String),
        GraphQLField::scalar(QStringLiteral("status"), T::String),
    };
    return f;
}

const GraphQLFields &UpdateReactionMutation::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::object(QStringLiteral("updateReaction"), UpdateReaction::fields())};
    return f;
}
