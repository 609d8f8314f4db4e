#include "GraphQLReaction.h"

GraphQLFields GraphQLReaction::selection(bool withPhotoUrl)
{
    using T = GraphQLField::Type;
    GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("id"), T::Id),
        GraphQLField::scalar(QStringLiteral("photoId"), T::String),
        GraphQLField::scalar(QStringLiteral("deviceId"), T::String),
        GraphQLField::scalar(QStringLiteral("type"), T::String),
        GraphQLField::scalar(QStringLiteral("insertedAt"), T::String),
        GraphQLField::scalar(QStringLiteral("updatedAt"), T::String),
        GraphQLField::scalar(QStringLiteral("status"), T::String),
    };
    if (withPhotoUrl)
        f.insert(f.begin() + 3, GraphQLField::scalar(QStringLiteral("photoUrl"), T::String));
    return f;
}
