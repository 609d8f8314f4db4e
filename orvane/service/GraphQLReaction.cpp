/*
 * Builds a "Reaction" answer object from its field values and writes the field list that reaction
 * answers are checked against, with "photoUrl" as an optional extra.
 */
#include "GraphQLReaction.h"

// Starts from a map typed with the one name in possibleTypes, then hands each argument to its
// setter.
GraphQLReaction::GraphQLReaction(const std::optional<QString> &id, const std::optional<QString> &photoId,
                                 const std::optional<QString> &deviceId, const std::optional<QString> &type,
                                 const std::optional<QString> &insertedAt, const std::optional<QString> &updatedAt,
                                 const std::optional<QString> &status)
    : GraphQLObject(typedMap(possibleTypes().constFirst()))
{
    setId(id);
    setPhotoId(photoId);
    setDeviceId(deviceId);
    setType(type);
    setInsertedAt(insertedAt);
    setUpdatedAt(updatedAt);
    setStatus(status);
}

GraphQLFields GraphQLReaction::selection(bool withPhotoUrl)
{
    using T = GraphQLField::Type;
    // Built fresh on each call and returned by value; an operation's selections() returns a
    // reference, so the caller has to keep this list alive itself.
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
