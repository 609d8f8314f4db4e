#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Reads one member of a push payload dictionary. A member that is missing, or whose value is not
// of the member's type, reads as none: payloads come from outside and are never trusted to hold
// the types they should.
namespace PayloadMember {

// A text member needs a string value.
std::optional<QString> text(const QVariantMap &dict, const QString &key);
// An integer member needs a number with an integral value that fits in 64 bits; digits given as
// text, booleans and fractions read as none.
std::optional<qint64> integer(const QVariantMap &dict, const QString &key);
// A number member needs a numeric value (not a boolean, not text).
std::optional<double> number(const QVariantMap &dict, const QString &key);
// A dictionary member needs a map with text keys.
std::optional<QVariantMap> dictionary(const QVariantMap &dict, const QString &key);

} // namespace PayloadMember
