/*
 * Builds the UpdateReaction variables and the selections for its answer. Each selection tree is
 * made once, on first use.
 */
#include "UpdateReactionMutation.h"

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
    // selection(false) comes from GraphQLReaction, which fixes what the argument means. The result
    // is kept in a static and reused by every call.
    static const GraphQLFields f = selection(false);
    return f;
}

const GraphQLFields &UpdateReactionMutation::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::object(QStringLiteral("updateReaction"), UpdateReaction::fields())};
    return f;
}
