#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"
#include "PhotosFiltersInput.h"

// One page of a list's photo feed, with paging cursors and filters.
class PhotosQuery final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        using GraphQLObject::GraphQLObject;

        // typename "Photos"
        struct Photo : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;

            // typename "Photo"
            struct Entry : GraphQLObject
            {
                using GraphQLObject::GraphQLObject;

                // typename "PhotoUrls"
                struct Url : GraphQLObject
                {
                    using GraphQLObject::GraphQLObject;
                    std::optional<QString> thumb() const { return string(QStringLiteral("thumb")); }
                    static const GraphQLFields &fields();
                };

                std::optional<QString> id() const { return string(QStringLiteral("id")); }
                std::optional<QString> type() const { return string(QStringLiteral("type")); }
                std::optional<QString> color() const { return string(QStringLiteral("color")); }
                std::optional<QString> blurHash() const { return string(QStringLiteral("blurHash")); }
                std::optional<QString> creator() const { return string(QStringLiteral("creator")); }
                std::optional<Url> urls() const { return object<Url>(QStringLiteral("urls")); }
                std::optional<qint64> width() const { return integer(QStringLiteral("width")); }
                std::optional<qint64> height() const { return integer(QStringLiteral("height")); }
                std::optional<QString> link() const { return string(QStringLiteral("link")); }
                std::optional<bool> linkable() const { return flag(QStringLiteral("linkable")); }
                std::optional<QString> heading() const { return string(QStringLiteral("heading")); }
                static const GraphQLFields &fields();
            };

            std::optional<QString> after() const { return string(QStringLiteral("after")); }
            std::optional<QString> before() const { return string(QStringLiteral("before")); }
            std::optional<QString> listId() const { return string(QStringLiteral("listId")); }
            std::optional<QList<std::optional<Entry>>> entries() const { return objects<Entry>(QStringLiteral("entries")); }
            static const GraphQLFields &fields();
        };

        // typename "RootQueryType"
        std::optional<Photo> photos() const { return object<Photo>(QStringLiteral("photos")); }
        static const GraphQLFields &fields();
    };

    explicit PhotosQuery(std::optional<QString> after = {}, std::optional<QString> before = {},
                         std::optional<QString> listId = {}, std::optional<PhotosFiltersInput> filters = {})
        : after(std::move(after)), before(std::move(before)), listId(std::move(listId)), filters(std::move(filters))
    {
    }

    std::optional<QString> after;
    std::optional<QString> before;
    std::optional<QString> listId;
    std::optional<PhotosFiltersInput> filters;

    Kind kind() const override { return Kind::Query; }
    QString operationName() const override { return QStringLiteral("Photos"); }
    QString operationDefinition() const override;
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "PhotosQuery"; }
};
