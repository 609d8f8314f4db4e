/*
 * Builds the Lists query's answer types. Each constructor starts from a map typed with the first
 * of its possibleTypes() and stores every argument through its setter. Each fields() builds the
 * selection once and returns it by reference. The root's single "lists" field nests
 * List::fields(), so the field set a sent ListsQuery asks for per list is the one defined here.
 */
#include "ListsQuery.h"

ListsQuery::Data::List::List(const std::optional<QString> &id, const std::optional<QString> &name,
                             const std::optional<QString> &type, const std::optional<QString> &link,
                             std::optional<qint64> position, const std::optional<QString> &description)
    : GraphQLObject(typedMap(possibleTypes().constFirst()))
{
    setId(id);
    setName(name);
    setType(type);
    setLink(link);
    setPosition(position);
    setDescription(description);
}

const GraphQLFields &ListsQuery::Data::List::fields()
{
    using T = GraphQLField::Type;
    // A function-local static is built once, on the first call, and every later call returns the
    // same object.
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

ListsQuery::Data::Data(const std::optional<QList<std::optional<List>>> &lists)
    : GraphQLObject(typedMap(possibleTypes().constFirst()))
{
    setLists(lists);
}

const GraphQLFields &ListsQuery::Data::fields()
{
    // Nesting List::fields() keeps the per-list selection and the List accessors on one field set.
    static const GraphQLFields f = {GraphQLField::objectList(QStringLiteral("lists"), List::fields())};
    return f;
}
