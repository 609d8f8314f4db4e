#pragma once

#include "GraphQLField.h"
#include "Result.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>


// Checks an answer's "data" object against an operation's field list, at every depth, and
// converts its values:
// - every selected field must be present under its name, in nested objects and list elements too;
// - null is accepted only in a nullable field (kept as an empty QVariant); a null `__typename`
//   fails;
// - an object field must hold a JSON object and a list field a JSON array, whose elements are
//   objects or null;
// - a scalar must convert to its type: text from a string or a whole number (its decimal text), an
//   integer from any number with its fraction cut off, a floating-point number from any number, a
//   flag from a boolean or the number 0 or 1; a number out of range for its type fails too.
// Any failure fails the whole answer with the path that failed: the caller gets no partial data.
// Reading a checked answer stays lenient (the result types' accessors).
namespace GraphQLValidator {
Result<QVariantMap> validate(const QJsonObject &object, const GraphQLFields &fields);
} // namespace GraphQLValidator
