/*
 * Each reader looks its key up once and returns none for a missing key or a value of the wrong
 * type. Whether a value is numeric is decided by the type the QVariant stores, not by whether it
 * could convert, so "12" as text or a boolean never passes. integer() narrows unsigned and
 * floating values into the qint64 range, number() widens any numeric type to double, and
 * dictionary() turns a hash into a map so callers get one type.
 */
#include "PayloadMember.h"

#include <cmath>
#include <limits>

namespace PayloadMember {

namespace {
// A QString holding digits, or a Bool, falls to the default case even though QVariant would
// convert it to a number.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}
} // namespace

std::optional<QString> text(const QVariantMap &dict, const QString &key)
{
    const auto it = dict.constFind(key);
    if (it == dict.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<qint64> integer(const QVariantMap &dict, const QString &key)
{
    const auto it = dict.constFind(key);
    if (it == dict.constEnd() || !isNumeric(*it))
        return std::nullopt;
    switch (it->typeId()) {
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Unsigned values above the qint64 maximum would wrap to negatives, so they read as none:
        // 2^63 is rejected while 2^63 - 1 passes.
        const qulonglong u = it->toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = it->toDouble();
        // 2^63 is the first double past the range; anything below it that is integral fits.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    default:
        // The remaining signed and short unsigned types all fit in qint64, so they need no range
        // check.
        return it->toLongLong();
    }
}

std::optional<double> number(const QVariantMap &dict, const QString &key)
{
    const auto it = dict.constFind(key);
    if (it == dict.constEnd() || !isNumeric(*it))
        return std::nullopt;
    return it->toDouble();
}

std::optional<QVariantMap> dictionary(const QVariantMap &dict, const QString &key)
{
    const auto it = dict.constFind(key);
    if (it == dict.constEnd())
        return std::nullopt;
    if (it->typeId() == QMetaType::QVariantMap)
        return it->toMap();
    // The hash is copied key by key into a map; any other value, a list for instance, falls
    // through to none.
    if (it->typeId() == QMetaType::QVariantHash) {
        QVariantMap out;
        const QVariantHash hash = it->toHash();
        for (auto h = hash.constBegin(); h != hash.constEnd(); ++h)
            out.insert(h.key(), h.value());
        return out;
    }
    return std::nullopt;
}

} // namespace PayloadMember
