/*
 * Defines the out-of-line parts of PhotosQuery: the variables object sent with the request, the
 * constructor of the "Photos" result object, and the static field lists that make up the selection
 * set. Each field list is built once, on its first call, and returned by reference.
 */
#include "PhotosQuery.h"

std::optional<QJsonObject> PhotosQuery::variables() const
{
    using GraphQLEncoding::encode;
    // All four keys are always present. How an absent value is written is left to encode.
    return QJsonObject{
        {QStringLiteral("after"), encode(after)},
        {QStringLiteral("before"), encode(before)},
        {QStringLiteral("listId"), encode(listId)},
        {QStringLiteral("filters"), encode(filters)},
    };
}

PhotosQuery::Data::Photo::Photo(const std::optional<QString> &after, const std::optional<QString> &before,
                                const std::optional<QString> &listId,
                                const std::optional<QList<std::optional<Entry>>> &entries)
    : GraphQLObject(typedMap(possibleTypes().constFirst()))
{
    setAfter(after);
    setBefore(before);
    setListId(listId);
    setEntries(entries);
}

const GraphQLFields &PhotosQuery::Data::Photo::Url::fields()
{
    // A function-local static is built once, and the reference returned stays valid for the life
    // of the program.
    static const GraphQLFields f = {
        GraphQLField::typeName(),
        GraphQLField::scalar(QStringLiteral("thumb"), GraphQLField::Type::String),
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
    // The root selects only "photos", whose field list in turn nests those of the entries and
    // their URLs.
    static const GraphQLFields f = {GraphQLField::object(QStringLiteral("photos"), Photo::fields())};
    return f;
}
