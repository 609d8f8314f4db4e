/*
 * Gives typed access to a "Reaction" answer map: each getter and setter pair reads or writes the
 * entry under the key that selection() asks for. The inherited constructors wrap an existing map,
 * and the explicit one, defined in the .cpp file, builds a map typed "Reaction" from field values.
 */
#pragma once

#include "GraphQLField.h"
#include "GraphQLObject.h"

// typename "Reaction": a user's reaction to a photo as the reaction mutations answer it.
struct GraphQLReaction : GraphQLObject
{
    using GraphQLObject::GraphQLObject;
    // Every argument defaults to an empty optional, which is what its setter then receives.
    explicit GraphQLReaction(const std::optional<QString> &id = {}, const std::optional<QString> &photoId = {},
                             const std::optional<QString> &deviceId = {}, const std::optional<QString> &type = {},
                             const std::optional<QString> &insertedAt = {},
                             const std::optional<QString> &updatedAt = {}, const std::optional<QString> &status = {});

    // Each getter reads the entry under its key through string(), so every field here comes back
    // as optional text.
    std::optional<QString> id() const { return string(QStringLiteral("id")); }
    void setId(const std::optional<QString> &v) { set(QStringLiteral("id"), v); }
    std::optional<QString> photoId() const { return string(QStringLiteral("photoId")); }
    void setPhotoId(const std::optional<QString> &v) { set(QStringLiteral("photoId"), v); }
    std::optional<QString> deviceId() const { return string(QStringLiteral("deviceId")); }
    void setDeviceId(const std::optional<QString> &v) { set(QStringLiteral("deviceId"), v); }
    // "type" is a field of the reaction itself, not its typename, which possibleTypes holds.
    std::optional<QString> type() const { return string(QStringLiteral("type")); }
    void setType(const std::optional<QString> &v) { set(QStringLiteral("type"), v); }
    std::optional<QString> insertedAt() const { return string(QStringLiteral("insertedAt")); }
    void setInsertedAt(const std::optional<QString> &v) { set(QStringLiteral("insertedAt"), v); }
    std::optional<QString> updatedAt() const { return string(QStringLiteral("updatedAt")); }
    void setUpdatedAt(const std::optional<QString> &v) { set(QStringLiteral("updatedAt"), v); }
    std::optional<QString> status() const { return string(QStringLiteral("status")); }
    void setStatus(const std::optional<QString> &v) { set(QStringLiteral("status"), v); }

    // A single name, which the constructor takes with constFirst() to type its map.
    static const QStringList &possibleTypes() { return typeNames<"Reaction">(); }

    // The selection; `withPhotoUrl` adds "photoUrl" (after "photoId"), which only a created
    // reaction carries.
    static GraphQLFields selection(bool withPhotoUrl);
};
