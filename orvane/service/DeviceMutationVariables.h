#pragma once

#include "GraphQLEncoding.h"
#include "GraphQLVariable.h"
#include "PreferencesInput.h"

#include <QJsonObject>
#include <QVariantMap>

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
    // The twelve as the documents declare them.
    static GraphQLVariables declarations();

    // The variables from a device dictionary (text keys named like the variables). A variable is
    // taken only when its entry holds a value of exactly the expected type: QString for texts,
    // double for "appBuild", a whole number (qint64 or int) for "distr", a QStringList (or a list
    // of texts and nulls) for "screens", a QVariantMap for "preferences"; otherwise it stays
    // empty. A "preferences" map gives all thirteen settings fields, each one that is missing or
    // mistyped given as null; without such a map there is no settings input at all.
    static DeviceMutationVariables fromDictionary(const QVariantMap &device);
};
