#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The configuration endpoint's answer: {"data": {"url": ..., "feedurl": ...}}, every member
// optional, a null counting as absent, other members ignored.
struct ConfigurationAnswer
{
    struct Endpoint
    {
        std::optional<QString> url;
        std::optional<QString> feedurl;
    };
    std::optional<Endpoint> data;

    // Fails when the text is not a JSON object or a member has the wrong JSON type.
    static Result<ConfigurationAnswer> decode(const QByteArray &json);
    // Whether a Content-Type header names JSON ("application/json", any parameters).
    static bool isJsonContentType(const QByteArray &contentType);
};
