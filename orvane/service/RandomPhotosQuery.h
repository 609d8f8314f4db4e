#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLObject.h"
#include "GraphQLOperation.h"

// Photos for the auto-changing wallpaper, each with the address of a picture prepared for the
// screens sent.
class RandomPhotosQuery final : public GraphQLOperation
{
public:
    struct Data : GraphQLObject
    {
        using GraphQLObject::GraphQLObject;

        // typename "Photo"
        struct RandomPhoto : GraphQLObject
        {
            using GraphQLObject::GraphQLObject;

            // typename "PhotoUrls"
            struct Url : GraphQLObject
            {
                using GraphQLObject::GraphQLObject;
                std::optional<QString> wp() const { return string(QStringLiteral("wp")); }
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

        // typename "RootQueryType"
        std::optional<QList<std::optional<RandomPhoto>>> randomPhotos() const
        {
            return objects<RandomPhoto>(QStringLiteral("randomPhotos"));
        }
        static const GraphQLFields &fields();
    };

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
    QString operationDefinition() const override;
    std::optional<QJsonObject> variables() const override;
    const GraphQLFields &selections() const override { return Data::fields(); }
    const char *typeName() const override { return "RandomPhotosQuery"; }
};
