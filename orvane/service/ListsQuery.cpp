#include "ListsQuery.h"

const GraphQLFields &ListsQuery::Data::List::fields()
{
    using T = GraphQLField::Type;
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("id"), T::Id),
        GraphQLField::scalar(QStringLiteral("name"), T::String),
        GraphQLField::scalar(QStringLiteral("type"), T::String),
        GraphQLField::scalar(QStringLiteral("link"), T::String),
        GraphQLField::scalar(QStringLiteral("position"), T::Int),
        GraphQLField::scalar(QStringLiteral("description"), T::String),
    };
    return f;
}

const GraphQLFields &ListsQuery::Data::fields()
{
    static const GraphQLFields f = {GraphQLField::objectList(QStringLiteral("lists"), List::fields())};
    return f;
}
