#pragma once

#include "GraphQLField.h"
#include "GraphQLResult.h"

#include <QByteArray>

// Reads the body of an answer that arrived with a status from 200 to 299: it must be a JSON
// object; a missing or null "data" is a success without data (whatever "errors" holds); any other
// "data" must be an object that passes the operation's field list.
namespace GraphQLResponse {
GraphQLResult<GraphQLObject> read(const QByteArray &body, const GraphQLFields &selections);
} // namespace GraphQLResponse
