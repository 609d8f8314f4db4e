#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"
#include "GraphQLPhoto.h"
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

            // typename "PhotoUrls"
            struct Url : GraphQLObject
            {
                using GraphQLObject::GraphQLObject;
                std::optional<QString> thumb() const { return string(QStringLiteral("thumb")); }
                static const GraphQLFields &fields();
            };

            using Entry = GraphQLPhoto<Url>;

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
    GraphQLVariables declaredVariables() const override
    {
        return {{QStringLiteral("after"), QStringLiteral("String")}, {QStringLiteral("before"), QStringLiteral("String")},
                {QStringLiteral("listId"), QStringLiteral("ID")}, {QStringLiteral("filters"), QStringLiteral("PhotosFiltersInput")}};
    }
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "PhotosQuery"; }
};
