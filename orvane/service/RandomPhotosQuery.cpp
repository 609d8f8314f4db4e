/*
 * Builds the RandomPhotos query's variables and the selections that tell the service which parts
 * of each photo to return. Each selection tree is made once and shared by every later call.
 */
#include "RandomPhotosQuery.h"

std::optional<QJsonObject> RandomPhotosQuery::variables() const
{
    using GraphQLEncoding::encode;
    // All three keys are present in every result. An unset optional is still handed to encode,
    // which decides what the service sees for it.
    return QJsonObject{
        {QStringLiteral("latestIds"), encode(latestIds)},
        {QStringLiteral("count"), encode(count)},
        {QStringLiteral("screens"), encode(screens)},
    };
}

const GraphQLFields &RandomPhotosQuery::Data::Url::fields()
{
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("wp"), GraphQLField::Type::String),
        GraphQLField::scalar(QStringLiteral("thumb"), GraphQLField::Type::String),
    };
    return f;
}

const GraphQLFields &RandomPhotosQuery::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::objectList(QStringLiteral("randomPhotos"), RandomPhoto::fields())};
    return f;
}
