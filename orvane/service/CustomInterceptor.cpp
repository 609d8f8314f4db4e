/*
 * Stamps each outgoing GraphQL request with the device credentials, build number and language
 * taken from the shared Preferences and Env, then logs the operation's type name.
 */
#include "CustomInterceptor.h"

#include "Env.h"
#include "GraphQLOperation.h"
#include "Logging.h"
#include "Preferences.h"

#include <QNetworkRequest>

void CustomInterceptor::intercept(QNetworkRequest &request, const GraphQLOperation &operation)
{
    // Delegates with the operation's type name, so both overloads set identical headers.
    intercept(request, operation.typeName());
}

void CustomInterceptor::intercept(QNetworkRequest &request, const char *typeName)
{
    Preferences *prefs = Preferences::shared();
    const QString token = prefs->deviceToken();
    if (!token.isNull())
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    const QString deviceId = prefs->deviceId();
    if (!deviceId.isNull())
        request.setRawHeader("did", deviceId.toUtf8());
    request.setRawHeader("client-version", clientVersion(Env::shared()->appBuildNumber));
    request.setRawHeader("locale", prefs->currentLanguage().toUtf8());
    qCDebug(lcNet).noquote() << QStringLiteral("request :Orvane.") + QLatin1String(typeName);
}

QByteArray CustomInterceptor::clientVersion(double buildNumber)
{
    // Formatting is left to Env::formatDouble; the text is returned as UTF-8 bytes, the form
    // setRawHeader takes.
    return Env::formatDouble(buildNumber).toUtf8();
}
