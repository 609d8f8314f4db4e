#pragma once

#include "GraphQLObject.h"

#include <QJsonArray>
#include <QString>

#include <optional>

// What a GraphQL request ends with: a failure (transport error, time-out, status outside 200 to
// 299, unreadable JSON, an answer that does not match the document), or a success holding the
// answer's validated data (none when "data" was missing or null) and its "errors".
template <typename DataT>
struct GraphQLResult
{
    std::optional<QString> failure;
    std::optional<DataT> data;
    QJsonArray errors;
    // The caller gave the request up (GraphQLClient::cancel): a failure that no retry follows.
    bool cancelled = false;

    bool isFailure() const { return failure.has_value(); }
    bool hasData() const { return !isFailure() && data.has_value(); }

    static GraphQLResult failed(const QString &why) { return {why, std::nullopt, {}}; }
    static GraphQLResult cancelledByCaller() { return {QStringLiteral("cancelled"), std::nullopt, {}, true}; }

    template <typename T>
    GraphQLResult<T> as() const
    {
        return {failure, data ? std::optional<T>(T(data->resultMap())) : std::nullopt, errors, cancelled};
    }
};
