#include "PhotosQuery.h"

QString PhotosQuery::operationDefinition() const
{
    return QStringLiteral(R"(query Photos($after: String, $before: String, $listId: ID, $filters: PhotosFiltersInput) {
  photos(after: $after, before: $before, listId: $listId, filters: $filters) {
    __typename
    after
    before
    listId
    entries {
      __typename
      id
      type
      color
      blurHash
      creator
      urls {
        __typename
        thumb
      }
      width
      height
      link
      linkable
      heading
    }
  }
})");
}

std::optional<QJsonObject> PhotosQuery::variables() const
{
    using GraphQLEncoding::encode;
    return QJsonObject{
        {QStringLiteral("after"), encode(after)},
        {QStringLiteral("before"), encode(before)},
        {QStringLiteral("listId"), encode(listId)},
        {QStringLiteral("filters"), encode(filters)},
    };
}

const GraphQLFields &PhotosQuery::Data::Photo::Entry::Url::fields()
{
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("thumb"), GraphQLField::Type::String),
    };
    return f;
}

const GraphQLFields &PhotosQuery::Data::Photo::Entry::fields()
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

const GraphQLFields &PhotosQuery::Data::Photo::fields()
{
    using T = GraphQLField::Type;
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("after"), T::String),
        GraphQLField::scalar(QStringLiteral("before"), T::String),
        GraphQLField::scalar(QStringLiteral("listId"), T::Id),
        GraphQLField::objectList(QStringLiteral("entries"), Entry::fields()),
    };
    return f;
}

const GraphQLFields &PhotosQuery::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::object(QStringLiteral("photos"), Photo::fields())};
    return f;
}
