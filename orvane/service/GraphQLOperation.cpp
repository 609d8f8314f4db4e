/*
 * Builds the JSON request body an operation sends, from the document that operationDefinition
 * writes and the variables the subclass supplies.
 */
#include "GraphQLOperation.h"

#include "GraphQLDocument.h"

#include <QJsonDocument>

QByteArray GraphQLOperation::requestBody() const
{
    // QJsonObject keeps its keys sorted, so every level comes out in lexicographic order.
    QJsonObject body;
    body.insert(QStringLiteral("operationName"), operationName());
    body.insert(QStringLiteral("query"), operationDefinition());
    const auto vars = variables();
    // An operation without variables still sends the key, as null.
    body.insert(QStringLiteral("variables"), vars ? QJsonValue(*vars) : QJsonValue(QJsonValue::Null));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString GraphQLOperation::operationDefinition() const
{
    // Any kind other than Query writes "mutation".
    const QString keyword = kind() == Kind::Query ? QStringLiteral("query") : QStringLiteral("mutation");
    return GraphQLDocument::write(keyword, operationName(), declaredVariables(), selections());
}
