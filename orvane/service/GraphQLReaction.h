#pragma once

#include "GraphQLField.h"
#include "GraphQLObject.h"

// typename "Reaction": a user's reaction to a photo as the reaction mutations answer it.
struct GraphQLReaction : GraphQLObject
{
    using GraphQLObject::GraphQLObject;
    std::optional<QString> id() const { return string(QStringLiteral("id")); }
    std::optional<QString> photoId() const { return string(QStringLiteral("photoId")); }
    std::optional<QString> deviceId() const { return string(QStringLiteral("deviceId")); }
    std::optional<QString> type() const { return string(QStringLiteral("type")); }
    std::optional<QString> insertedAt() const { return string(QStringLiteral("insertedAt")); }
    std::optional<QString> updatedAt() const { return string(QStringLiteral("updatedAt")); }
    std::optional<QString> status() const { return string(QStringLiteral("status")); }

    // The selection; `withPhotoUrl` adds "photoUrl" (after "photoId"), which only a created
    // reaction carries.
    static GraphQLFields selection(bool withPhotoUrl);
};
