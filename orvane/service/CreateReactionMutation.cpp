/*
 * Encodes the reaction mutation's three members as variables through GraphQLEncoding::encode and
 * builds the answer's selections once, in statics; the reaction's own fields come from
 * selection(true).
 */
#include "CreateReactionMutation.h"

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
    static const GraphQLFields f = selection(true);
    return f;
}

const GraphQLFields &CreateReactionMutation::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::object(QStringLiteral("createReaction"), CreateReaction::fields())};
    return f;
}
