#pragma once

#include "GraphQLField.h"
#include "GraphQLObject.h"

// typename "Photo": the fields that every photo answer selects. `Urls` is the answer's own
// "urls" selection (a feed page asks for the thumbnail, a random photo for the picture as well).
template <typename Urls>
struct GraphQLPhoto : GraphQLObject
{
    using GraphQLObject::GraphQLObject;
    std::optional<QString> id() const { return string(QStringLiteral("id")); }
    std::optional<QString> type() const { return string(QStringLiteral("type")); }
    std::optional<QString> color() const { return string(QStringLiteral("color")); }
    std::optional<QString> blurHash() const { return string(QStringLiteral("blurHash")); }
    std::optional<QString> creator() const { return string(QStringLiteral("creator")); }
    std::optional<Urls> urls() const { return object<Urls>(QStringLiteral("urls")); }
    std::optional<qint64> width() const { return integer(QStringLiteral("width")); }
    std::optional<qint64> height() const { return integer(QStringLiteral("height")); }
    std::optional<QString> link() const { return string(QStringLiteral("link")); }
    std::optional<bool> linkable() const { return flag(QStringLiteral("linkable")); }
    std::optional<QString> heading() const { return string(QStringLiteral("heading")); }

    static const GraphQLFields &fields()
    {
        static const GraphQLFields f = graphQLPhotoFields(Urls::fields());
        return f;
    }
};

// The photo's selection with the given "urls" selection.
GraphQLFields graphQLPhotoFields(const GraphQLFields &urls);
