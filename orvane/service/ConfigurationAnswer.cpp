/*
 * Decodes the configuration endpoint's JSON with QJsonDocument. A parse error, a non-object
 * document, a non-object data, or a url or feedurl that is not a string fails with a message
 * naming the cause. Members that are missing or null become empty optionals.
 */
#include "ConfigurationAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An optional text member: absent or null is none; anything but a string fails.
Result<std::optional<QString>> readText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return Failure{QStringLiteral("\"%1\" is not a text").arg(key)};
    return std::optional(value.toString());
}

} // namespace

Result<ConfigurationAnswer> ConfigurationAnswer::decode(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Failure{QStringLiteral("unreadable JSON: ") + parseError.errorString()};
    if (!document.isObject())
        return Failure{QStringLiteral("the answer is not a JSON object")};
    ConfigurationAnswer root;
    const QJsonValue data = document.object().value(QLatin1String("data"));
    // An answer without data still succeeds, with data left empty.
    if (data.isUndefined() || data.isNull())
        return root;
    if (!data.isObject())
        return Failure{QStringLiteral("\"data\" is not an object")};
    const auto url = readText(data.toObject(), QStringLiteral("url"));
    if (!url)
        return Failure{url.error()};
    const auto feedurl = readText(data.toObject(), QStringLiteral("feedurl"));
    if (!feedurl)
        return Failure{feedurl.error()};
    // data is present even when both members are absent, so {"data":{}} decodes differently from
    // {}.
    root.data = Endpoint{*url, *feedurl};
    return root;
}

bool ConfigurationAnswer::isJsonContentType(const QByteArray &contentType)
{
    // "Application/JSON; charset=utf-8" gives "Application/JSON", which trims and lowers to a
    // match. An empty header splits into one empty part, so constFirst() has an element to return
    // and the result is false.
    const QByteArray mediaType = contentType.split(';').constFirst().trimmed().toLower();
    return mediaType == "application/json";
}
