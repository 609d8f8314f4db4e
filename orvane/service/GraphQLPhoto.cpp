/*
 * Lists the fields every "Photo" selection asks for, in the order the document writes them, with
 * the caller's "urls" selection nested under "urls".
 */
#include "GraphQLPhoto.h"

GraphQLFields graphQLPhotoFields(const GraphQLFields &urls)
{
    using T = GraphQLField::Type;
    // The typeName() entry comes first; each scalar's type is what the validator converts the
    // answer's value to.
    return {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("id"), T::Id),
        GraphQLField::scalar(QStringLiteral("type"), T::String),
        GraphQLField::scalar(QStringLiteral("color"), T::String),
        GraphQLField::scalar(QStringLiteral("blurHash"), T::String),
        GraphQLField::scalar(QStringLiteral("creator"), T::String),
        GraphQLField::object(QStringLiteral("urls"), urls),
        GraphQLField::scalar(QStringLiteral("width"), T::Int),
        GraphQLField::scalar(QStringLiteral("height"), T::Int),
        GraphQLField::scalar(QStringLiteral("link"), T::String),
        GraphQLField::scalar(QStringLiteral("linkable"), T::Boolean),
        GraphQLField::scalar(QStringLiteral("heading"), T::String),
    };
}
