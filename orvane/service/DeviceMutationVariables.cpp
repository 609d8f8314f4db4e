#include "DeviceMutationVariables.h"

QJsonObject DeviceMutationVariables::toJson() const
{
    using GraphQLEncoding::encode;
    return {
        {QStringLiteral("uid"), encode(uid)},
        {QStringLiteral("appVer"), encode(appVer)},
        {QStringLiteral("appBuild"), encode(appBuild)},
        {QStringLiteral("deviceModel"), encode(deviceModel)},
        {QStringLiteral("osName"), encode(osName)},
        {QStringLiteral("osVer"), encode(osVer)},
        {QStringLiteral("lang"), encode(lang)},
        {QStringLiteral("prefLang"), encode(prefLang)},
        {QStringLiteral("screens"), encode(screens)},
        {QStringLiteral("distr"), encode(distr)},
        {QStringLiteral("apnsToken"), encode(apnsToken)},
        {QStringLiteral("preferences"), encode(preferences)},
    };
}
