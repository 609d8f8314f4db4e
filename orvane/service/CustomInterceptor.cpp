#include "CustomInterceptor.h"

#include "Env.h"
#include "GraphQLOperation.h"
#include "Logging.h"
#include "Preferences.h"

#include <QLocale>
#include <QNetworkRequest>

void CustomInterceptor::intercept(QNetworkRequest &request, const GraphQLOperation &operation)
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
    qCDebug(lcNet).noquote() << QStringLiteral("request :Orvane.") + QLatin1String(operation.typeName());
}

QByteArray CustomInterceptor::clientVersion(double buildNumber)
{
    QByteArray text = QByteArray::number(buildNumber, 'g', QLocale::FloatingPointShortest);
    const bool plainWhole = !text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan");
    if (plainWhole)
        text += ".0";
    return text;
}
