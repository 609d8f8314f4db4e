#pragma once

#include "GraphQLField.h"
#include "GraphQLVariable.h"

#include <QString>

// Writes an operation's document from its declared variables and the field list its answer is
// checked against, so that the two can never disagree. The layout is graphql-js's printer (the
// service has always been sent this exact text): two spaces a level, every declared variable
// passed to the one root field under its own name, and those arguments one a line when they do
// not fit in 80 characters.
namespace GraphQLDocument {

// `keyword` is "query" or "mutation"; `data` holds the one root field.
QString write(const QString &keyword, const QString &operationName, const GraphQLVariables &variables,
              const GraphQLFields &data);

} // namespace GraphQLDocument
