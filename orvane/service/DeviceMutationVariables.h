#pragma once

#include "GraphQLEncoding.h"
#include "PreferencesInput.h"

#include <QJsonObject>

#include <optional>

// The twelve variables of the device check-in and update mutations, in document order. A variable
// without a value is sent as null. Members start empty, so designated initializers may name some.
struct DeviceMutationVariables
{
    std::optional<QString> uid{};
    std::optional<QString> appVer{};
    std::optional<double> appBuild{};
    std::optional<QString> deviceModel{};
    std::optional<QString> osName{};
    std::optional<QString> osVer{};
    std::optional<QString> lang{};
    std::optional<QString> prefLang{};
    std::optional<GraphQLStringList> screens{};
    std::optional<qint64> distr{};
    std::optional<QString> apnsToken{};
    std::optional<PreferencesInput> preferences{};

    QJsonObject toJson() const;
};
