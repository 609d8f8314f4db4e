#pragma once

#include <QByteArray>

class GraphQLOperation;
class QNetworkRequest;

// The header step that every GraphQL request passes, retries included: the device's headers read
// at that moment, plus a log line naming the operation. The token itself is never logged.
//   "authorization"  "Bearer " + the device token, only when one is stored ("Bearer " for an
//                    empty one)
//   "did"            the device identifier, when one is stored
//   "client-version" the build number, shortest text with a fractional part (123 -> "123.0")
//   "locale"         the current language
class CustomInterceptor
{
public:
    static void intercept(QNetworkRequest &request, const GraphQLOperation &operation);
    // The same for an operation of this type name (the name is only logged).
    static void intercept(QNetworkRequest &request, const char *typeName);

    // The shortest decimal text that reads back to the same value, always with a fractional part.
    static QByteArray clientVersion(double buildNumber);
};
