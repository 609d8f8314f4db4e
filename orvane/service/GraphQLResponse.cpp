/*
 * Turns a raw answer body into a result: a parse error, a non-object body, a non-object "data" or
 * one the validator rejects each end as a failure; otherwise the answer's "errors" and checked
 * "data" are returned.
 */
#include "GraphQLResponse.h"

#include "GraphQLValidator.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace GraphQLResponse {

GraphQLResult<GraphQLObject> read(const QByteArray &body, const GraphQLFields &selections)
{
    using Answer = GraphQLResult<GraphQLObject>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Answer::failed(QStringLiteral("unreadable JSON: ") + parseError.errorString());
    if (!document.isObject())
        return Answer::failed(QStringLiteral("the answer is not a JSON object"));

    const QJsonObject answer = document.object();
    Answer result;
    const QJsonValue errors = answer.value(QLatin1String("errors"));
    // Anything but an array under "errors" is ignored, leaving the list empty.
    if (errors.isArray())
        result.errors = errors.toArray();

    const QJsonValue data = answer.value(QLatin1String("data"));
    if (data.isUndefined() || data.isNull())
        return result;
    // From here on a failure is a fresh result, so the "errors" read above are dropped with it.
    if (!data.isObject())
        return Answer::failed(QStringLiteral("\"data\" is not an object"));
    const auto map = GraphQLValidator::validate(data.toObject(), selections);
    if (!map)
        return Answer::failed(QStringLiteral("the answer does not match the document: ") + map.error());
    result.data = GraphQLObject(*map);
    return result;
}

} // namespace GraphQLResponse
