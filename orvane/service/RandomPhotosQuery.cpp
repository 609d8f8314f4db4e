#include "RandomPhotosQuery.h"

QString RandomPhotosQuery::operationDefinition() const
{
    return QStringLiteral(R"(query RandomPhotos($latestIds: [ID], $count: Int, $screens: [String]) {
  randomPhotos(latestIds: $latestIds, count: $count, screens: $screens) {
    __typename
    id
    type
    color
    blurHash
    creator
    urls {
      __typename
      wp
      thumb
    }
    width
    height
    link
    linkable
    heading
  }
})");
}

std::optional<QJsonObject> RandomPhotosQuery::variables() const
{
    using GraphQLEncoding::encode;
    return QJsonObject{
        {QStringLiteral("latestIds"), encode(latestIds)},
        {QStringLiteral("count"), encode(count)},
        {QStringLiteral("screens"), encode(screens)},
    };
}

const GraphQLFields &RandomPhotosQuery::Data::RandomPhoto::Url::fields()
{
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("wp"), GraphQLField::Type::String),
        GraphQLField::scalar(QStringLiteral("thumb"), GraphQLField::Type::String),
    };
    return f;
}

const GraphQLFields &RandomPhotosQuery::Data::RandomPhoto::fields()
{
    using T = GraphQLField::Type;
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("id"), T::Id),
        GraphQLField::scalar(QStringLiteral("type"), T::String),
        GraphQLField::scalar(QStringLiteral("color"), T::String),
        GraphQLField::scalar(QStringLiteral("blurHash"), T::String),
        GraphQLField::scalar(QStringLiteral("creator"), T::String),
        GraphQLField::object(QStringLiteral("urls"), Url::fields()),
        GraphQLField::scalar(QStringLiteral("width"), T::Int),
        GraphQLField::scalar(QStringLiteral("height"), T::Int),
        GraphQLField::scalar(QStringLiteral("link"), T::String),
        GraphQLField::scalar(QStringLiteral("linkable"), T::Boolean),
        GraphQLField::scalar(QStringLiteral("heading"), T::String),
    };
    return f;
}

const GraphQLFields &RandomPhotosQuery::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::objectList(QStringLiteral("randomPhotos"), RandomPhoto::fields())};
    return f;
}
