/*
 * Declares the RandomPhotos query: the three optional variables a caller sets, their GraphQL
 * types, and a typed view of the answer. Data wraps the root object and reads its randomPhotos
 * list as GraphQLPhoto<Url>, where Url holds the wp and thumb addresses. selections() returns
 * Data::fields(), so the shape requested and the shape read come from one tree of definitions.
 */
#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"
#include "GraphQLPhoto.h"

// Photos for the auto-changing wallpaper, each with the address of a picture prepared for the
// screens sent.
class RandomPhotosQuery final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        // typename "PhotoUrls"
        struct Url : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;
            // Starts from a map stamped with the first of possibleTypes(), then stores both
            // strings through their setters. An empty optional is passed on to set unchanged.
            explicit Url(const std::optional<QString> &wp = {}, const std::optional<QString> &thumb = {})
                : GraphQLObject(typedMap(possibleTypes().constFirst()))
            {
                setWp(wp);
                setThumb(thumb);
            }

            std::optional<QString> wp() const { return string(QStringLiteral("wp")); }
            void setWp(const std::optional<QString> &v) { set(QStringLiteral("wp"), v); }
            std::optional<QString> thumb() const { return string(QStringLiteral("thumb")); }
            void setThumb(const std::optional<QString> &v) { set(QStringLiteral("thumb"), v); }

            // typeNames<"PhotoUrls"> is the list of possibleTypes whose first entry the
            // constructor uses as the typename.
            static const QStringList &possibleTypes() { return typeNames<"PhotoUrls">(); }
            static const GraphQLFields &fields();
        };

        using RandomPhoto = GraphQLPhoto<Url>;

        // typename "RootQueryType"
        using GraphQLObject::GraphQLObject;
        explicit Data(const std::optional<QList<std::optional<RandomPhoto>>> &randomPhotos = {})
            : GraphQLObject(typedMap(possibleTypes().constFirst()))
        {
            setRandomPhotos(randomPhotos);
        }

        // Both levels are optional: the list itself may be absent and any element may be null, so
        // callers check each.
        std::optional<QList<std::optional<RandomPhoto>>> randomPhotos() const
        {
            return objects<RandomPhoto>(QStringLiteral("randomPhotos"));
        }
        void setRandomPhotos(const std::optional<QList<std::optional<RandomPhoto>>> &v)
        {
            set(QStringLiteral("randomPhotos"), v);
        }

        static const QStringList &possibleTypes() { return typeNames<"RootQueryType">(); }
        static const GraphQLFields &fields();
    };

    // Every argument defaults to empty, so RandomPhotosQuery() leaves all three variables unset.
    explicit RandomPhotosQuery(std::optional<GraphQLStringList> latestIds = {}, std::optional<qint64> count = {},
                               std::optional<GraphQLStringList> screens = {})
        : latestIds(std::move(latestIds)), count(count), screens(std::move(screens))
    {
    }

    std::optional<GraphQLStringList> latestIds;
    std::optional<qint64> count;
    std::optional<GraphQLStringList> screens;

    Kind kind() const override { return Kind::Query; }
    QString operationName() const override { return QStringLiteral("RandomPhotos"); }
    // These names must match the keys variables() writes. The types are the service's, e.g.
    // latestIds as a list of ID and count as Int.
    GraphQLVariables declaredVariables() const override
    {
        return {{QStringLiteral("latestIds"), QStringLiteral("[ID]")}, {QStringLiteral("count"), QStringLiteral("Int")},
                {QStringLiteral("screens"), QStringLiteral("[String]")}};
    }
    std::optional<QJsonObject> variables() const override;
    // Data::fields() returns a function-local static, so every query object hands out a reference
    // to the same selection tree.
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "RandomPhotosQuery"; }
};
