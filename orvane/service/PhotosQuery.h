/*
 * Declares the Photos GraphQL query: its four input variables as public optional members, and the
 * typed result tree of Data, then Photo, then entries of GraphQLPhoto<Url>. Each result type is a
 * GraphQLObject viewed through accessors that read and write members by name. possibleTypes gives
 * a type's typename and fields() its selection. The operation overrides give GraphQLOperation the
 * kind, name, declared variable types, variable values and selection set it needs to build the
 * request.
 */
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
    // The root of the answer, holding the single "photos" object.
    struct Data : GraphQLObject
    {
        // typename "Photos"
        struct Photo : GraphQLObject
        {
            // typename "PhotoUrls"
            struct Url : GraphQLObject
            {
                using GraphQLObject::GraphQLObject;
                // Builds a fresh object typed "PhotoUrls". An absent thumb is passed to set as an
                // absent value.
                explicit Url(const std::optional<QString> &thumb = {}) : GraphQLObject(typedMap(possibleTypes().constFirst()))
                {
                    setThumb(thumb);
                }

                // Gives an absent value when "thumb" is missing.
                std::optional<QString> thumb() const { return string(QStringLiteral("thumb")); }
                void setThumb(const std::optional<QString> &v) { set(QStringLiteral("thumb"), v); }

                // constFirst of this list is the typename that the constructors stamp on new
                // objects.
                static const QStringList &possibleTypes() { return typeNames<"PhotoUrls">(); }
                static const GraphQLFields &fields();
            };

            using Entry = GraphQLPhoto<Url>;

            using GraphQLObject::GraphQLObject;
            explicit Photo(const std::optional<QString> &after = {}, const std::optional<QString> &before = {},
                           const std::optional<QString> &listId = {},
                           const std::optional<QList<std::optional<Entry>>> &entries = {});

            std::optional<QString> after() const { return string(QStringLiteral("after")); }
            void setAfter(const std::optional<QString> &v) { set(QStringLiteral("after"), v); }
            std::optional<QString> before() const { return string(QStringLiteral("before")); }
            void setBefore(const std::optional<QString> &v) { set(QStringLiteral("before"), v); }
            std::optional<QString> listId() const { return string(QStringLiteral("listId")); }
            void setListId(const std::optional<QString> &v) { set(QStringLiteral("listId"), v); }
            // The outer optional is absent when "entries" is missing, and each inner optional is a
            // single entry that may be null. PhotoEntry skips null entries with a log line.
            std::optional<QList<std::optional<Entry>>> entries() const { return objects<Entry>(QStringLiteral("entries")); }
            void setEntries(const std::optional<QList<std::optional<Entry>>> &v) { set(QStringLiteral("entries"), v); }

            static const QStringList &possibleTypes() { return typeNames<"Photos">(); }
            static const GraphQLFields &fields();
        };

        // typename "RootQueryType"
        using GraphQLObject::GraphQLObject;
        // Builds a root object typed "RootQueryType" holding the given photos object.
        explicit Data(const std::optional<Photo> &photos = {}) : GraphQLObject(typedMap(possibleTypes().constFirst()))
        {
            setPhotos(photos);
        }

        // Gives an absent value when "photos" is missing.
        std::optional<Photo> photos() const { return object<Photo>(QStringLiteral("photos")); }
        void setPhotos(const std::optional<Photo> &v) { set(QStringLiteral("photos"), v); }

        static const QStringList &possibleTypes() { return typeNames<"RootQueryType">(); }
        static const GraphQLFields &fields();
    };

    // Every variable defaults to absent, and the arguments are moved into the members.
    explicit PhotosQuery(std::optional<QString> after = {}, std::optional<QString> before = {},
                         std::optional<QString> listId = {}, std::optional<PhotosFiltersInput> filters = {})
        : after(std::move(after)), before(std::move(before)), listId(std::move(listId)), filters(std::move(filters))
    {
    }

    // The paging cursor; PhotosManager sends it only when asking for a following page.
    std::optional<QString> after;
    std::optional<QString> before;
    std::optional<QString> listId;
    std::optional<PhotosFiltersInput> filters;

    Kind kind() const override { return Kind::Query; }
    QString operationName() const override { return QStringLiteral("Photos"); }
    // These type names are the ones declared in the query text: listId as ID and filters as the
    // PhotosFiltersInput input object.
    GraphQLVariables declaredVariables() const override
    {
        return {{QStringLiteral("after"), QStringLiteral("String")}, {QStringLiteral("before"), QStringLiteral("String")},
                {QStringLiteral("listId"), QStringLiteral("ID")}, {QStringLiteral("filters"), QStringLiteral("PhotosFiltersInput")}};
    }
    std::optional<QJsonObject> variables() const override;
    // The selection set comes from Data::fields, the same field lists that describe the typed
    // result.
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "PhotosQuery"; }
};
