#pragma once

#include "GraphQLField.h"
#include "GraphQLVariable.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// A GraphQL operation that the client can send: its fixed document, its name, its kind and its
// variables. Each operation type also has a nested type `Data`, the typed view of its answer.
class GraphQLOperation
{
public:
    enum class Kind { Query, Mutation };

    virtual ~GraphQLOperation() = default;

    virtual Kind kind() const = 0;
    virtual QString operationName() const = 0;
    // The document, sent as "query" unchanged: written from the declared variables and the
    // answer's field list.
    QString operationDefinition() const;
    // The variables the document declares, in order; each is passed to the root field.
    virtual GraphQLVariables declaredVariables() const { return {}; }
    // One entry per declared variable, null when it has no value; none for an operation that
    // declares no variables.
    virtual std::optional<QJsonObject> variables() const = 0;
    // The field list of the answer's "data" (the one root field). Static storage: it outlives
    // the operation object, since the answer is checked after the object may be gone.
    virtual const GraphQLFields &selections() const = 0;
    // The type's name, for the request log.
    virtual const char *typeName() const = 0;

    // The JSON body: "operationName", "query" and "variables", written compactly with the members
    // of every object in lexicographic order of their keys.
    QByteArray requestBody() const;
};
