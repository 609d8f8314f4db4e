/*
 * Wraps a "Photo" answer map in typed accessors, one getter and setter pair per selected field,
 * each reading or writing the entry under the same key that graphQLPhotoFields selects. The Urls
 * parameter supplies both the nested "urls" type, read back with object<Urls>, and its field list
 * through Urls::fields(), so it needs a static fields(). The inherited constructors wrap an
 * existing map; the explicit one starts from a map typed "Photo" and sets every field from its
 * arguments.
 */
#pragma once

#include "GraphQLField.h"
#include "GraphQLObject.h"

// typename "Photo": the fields that every photo answer selects. `Urls` is the answer's own
// "urls" selection (a feed page asks for the thumbnail, a random photo for the picture as well).
template <typename Urls>
struct GraphQLPhoto : GraphQLObject
{
    using GraphQLObject::GraphQLObject;
    // Starts from typedMap of the first and only name in possibleTypes, then passes each argument
    // to its setter; an argument left at its default hands the setter an empty optional.
    explicit GraphQLPhoto(const std::optional<QString> &id = {}, const std::optional<QString> &type = {},
                          const std::optional<QString> &color = {}, const std::optional<QString> &blurHash = {},
                          const std::optional<QString> &creator = {}, const std::optional<Urls> &urls = {},
                          std::optional<qint64> width = {}, std::optional<qint64> height = {},
                          const std::optional<QString> &link = {}, std::optional<bool> linkable = {},
                          const std::optional<QString> &heading = {})
        : GraphQLObject(typedMap(possibleTypes().constFirst()))
    {
        setId(id);
        setType(type);
        setColor(color);
        setBlurHash(blurHash);
        setCreator(creator);
        setUrls(urls);
        setWidth(width);
        setHeight(height);
        setLink(link);
        setLinkable(linkable);
        setHeading(heading);
    }

    std::optional<QString> id() const { return string(QStringLiteral("id")); }
    void setId(const std::optional<QString> &v) { set(QStringLiteral("id"), v); }
    std::optional<QString> type() const { return string(QStringLiteral("type")); }
    void setType(const std::optional<QString> &v) { set(QStringLiteral("type"), v); }
    std::optional<QString> color() const { return string(QStringLiteral("color")); }
    void setColor(const std::optional<QString> &v) { set(QStringLiteral("color"), v); }
    std::optional<QString> blurHash() const { return string(QStringLiteral("blurHash")); }
    void setBlurHash(const std::optional<QString> &v) { set(QStringLiteral("blurHash"), v); }
    std::optional<QString> creator() const { return string(QStringLiteral("creator")); }
    void setCreator(const std::optional<QString> &v) { set(QStringLiteral("creator"), v); }
    // The nested map is read as a Urls object, so the result carries whatever "urls" selection
    // this instantiation made.
    std::optional<Urls> urls() const { return object<Urls>(QStringLiteral("urls")); }
    void setUrls(const std::optional<Urls> &v) { set(QStringLiteral("urls"), v); }
    std::optional<qint64> width() const { return integer(QStringLiteral("width")); }
    void setWidth(std::optional<qint64> v) { set(QStringLiteral("width"), v); }
    std::optional<qint64> height() const { return integer(QStringLiteral("height")); }
    void setHeight(std::optional<qint64> v) { set(QStringLiteral("height"), v); }
    std::optional<QString> link() const { return string(QStringLiteral("link")); }
    void setLink(const std::optional<QString> &v) { set(QStringLiteral("link"), v); }
    std::optional<bool> linkable() const { return flag(QStringLiteral("linkable")); }
    void setLinkable(std::optional<bool> v) { set(QStringLiteral("linkable"), v); }
    std::optional<QString> heading() const { return string(QStringLiteral("heading")); }
    void setHeading(const std::optional<QString> &v) { set(QStringLiteral("heading"), v); }

    // One name, so possibleTypes().constFirst() in the constructor is "Photo".
    static const QStringList &possibleTypes() { return typeNames<"Photo">(); }

    static const GraphQLFields &fields()
    {
        // Built on the first call, once per Urls instantiation since each has its own static, and
        // kept for the program's life, which gives an operation's selections() the lasting
        // reference it must return.
        static const GraphQLFields f = graphQLPhotoFields(Urls::fields());
        return f;
    }
};

// The photo's selection with the given "urls" selection.
GraphQLFields graphQLPhotoFields(const GraphQLFields &urls);
