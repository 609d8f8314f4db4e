#pragma once

#include "GraphQLField.h"
#include "Result.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>


// Checks an answer's "data" object against an operation's field list and converts its values:
// every selected field must be present; null only in a nullable field; objects and lists must be
// JSON objects and arrays; a scalar must convert to its type (text from a string or a whole number,
// an integer from any number with its fraction cut off, a floating-point number from any number,
// a flag from a boolean or the number 0 or 1). A number out of range for its type fails too.
// The fields of the root selection must be there in their shape, or the whole answer fails with
// the reason. Below the root a nullable field that is missing or cannot be read
// is taken as null (logged), an object that lacks a non-null field becomes null, and so does a
// list element that cannot be read: one odd value never blanks the rest of the answer.
namespace GraphQLValidator {
Result<QVariantMap> validate(const QJsonObject &object, const GraphQLFields &fields);
} // namespace GraphQLValidator
