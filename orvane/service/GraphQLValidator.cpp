/*
 * Walks an answer's JSON and its field list side by side: selection checks each field of one
 * object, field dispatches on null, object, list or scalar and recurses into selection for nested
 * objects, and scalar converts leaf values. Each step extends a dotted path such as
 * "feed.items[2].urls" and writes the first failure there into the shared error string, after
 * which every level returns empty.
 */
#include "GraphQLValidator.h"

#include <QJsonArray>
#include <QVariantList>

#include <cmath>

namespace GraphQLValidator {

namespace {

// 2^63: the first double past the qint64 range (every double below it converts exactly).
constexpr double int64Limit = 9223372036854775808.0;

// With truncate, 3.7 becomes 3; without it, 3.7 fails and only 3.0 passes.
std::optional<qint64> wholeNumber(const QJsonValue &value, bool truncate)
{
    const QVariant number = value.toVariant(); // qlonglong for integers the parser kept exact
    // An integer held exactly skips every double check.
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    if (truncate)
        d = std::trunc(d);
    else if (d != std::trunc(d))
        return std::nullopt;
    // The bound is exclusive above, so 2^63 fails, while -2^63 itself still fits.
    if (d < -int64Limit || d >= int64Limit)
        return std::nullopt;
    return qint64(d);
}

std::optional<QVariant> scalar(const QJsonValue &value, GraphQLField::Type type)
{
    switch (type) {
    case GraphQLField::Type::String:
    case GraphQLField::Type::Id:
        if (value.isString())
            return QVariant(value.toString());
        // A whole number such as 42 becomes the text "42"; 42.5 fails.
        if (value.isDouble()) {
            if (const auto whole = wholeNumber(value, false))
                return QVariant(QString::number(*whole));
        }
        return std::nullopt;
    case GraphQLField::Type::Int:
        if (value.isDouble()) {
            if (const auto whole = wholeNumber(value, true))
                return QVariant(qlonglong(*whole));
        }
        return std::nullopt;
    case GraphQLField::Type::Float:
        if (value.isDouble() && std::isfinite(value.toDouble()))
            return QVariant(value.toDouble());
        return std::nullopt;
    case GraphQLField::Type::Boolean:
        if (value.isBool())
            return QVariant(value.toBool());
        // Only 0 and 1 map, to false and true; 2 fails.
        if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1))
            return QVariant(value.toDouble() == 1);
        return std::nullopt;
    // field handles both object types before calling here, so these cases are not reached from it.
    case GraphQLField::Type::Object:
    case GraphQLField::Type::ObjectList:
        break;
    }
    return std::nullopt;
}

// Declared ahead because field and selection call each other for nested objects.
std::optional<QVariantMap> selection(const QJsonObject &object, const GraphQLFields &fields, const QString &path,
                                     QString *error);

std::optional<QVariant> field(const QJsonValue &value, const GraphQLField &f, const QString &path, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QVariant> {
        *error = path + QLatin1String(": ") + why;
        return std::nullopt;
    };
    // Null is checked before the type, so a nullable field of any type takes it.
    if (value.isNull()) {
        if (f.nonNull)
            return fail(QStringLiteral("null in a non-null field"));
        return QVariant();
    }
    switch (f.type) {
    case GraphQLField::Type::Object: {
        if (!value.isObject())
            return fail(QStringLiteral("not an object"));
        if (const auto map = selection(value.toObject(), f.fields, path, error))
            return QVariant(*map);
        return std::nullopt; // `error` says why
    }
    case GraphQLField::Type::ObjectList: {
        if (!value.isArray())
            return fail(QStringLiteral("not a list"));
        QVariantList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            // The index joins the path, e.g. "photos[2]", so nested errors read "photos[2].id:
            // missing".
            const QString elementPath = path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
            const QJsonValue element = array.at(i);
            if (element.isNull()) {
                list.append(QVariant()); // the lists' elements are nullable
            } else if (!element.isObject()) {
                *error = elementPath + QLatin1String(": not an object");
                return std::nullopt;
            } else if (const auto map = selection(element.toObject(), f.fields, elementPath, error)) {
                list.append(*map);
            } else {
                return std::nullopt;
            }
        }
        return QVariant(list);
    }
    default:
        if (const auto converted = scalar(value, f.type))
            return converted;
        return fail(QStringLiteral("value of the wrong type"));
    }
}

std::optional<QVariantMap> selection(const QJsonObject &object, const GraphQLFields &fields, const QString &path,
                                     QString *error)
{
    QVariantMap out;
    for (const GraphQLField &f : fields) {
        // At the top level the path is empty, so the field's name stands alone.
        const QString fieldPath = path.isEmpty() ? f.name : path + QLatin1Char('.') + f.name;
        const auto it = object.constFind(f.name);
        if (it == object.constEnd()) {
            *error = fieldPath + QLatin1String(": missing");
            return std::nullopt;
        }
        const auto value = field(*it, f, fieldPath, error);
        if (!value)
            return std::nullopt;
        // Only the selected fields are copied; JSON keys outside the field list do not reach the
        // map.
        out.insert(f.name, *value);
    }
    return out;
}

} // namespace

Result<QVariantMap> validate(const QJsonObject &object, const GraphQLFields &fields)
{
    QString error;
    std::optional<QVariantMap> map = selection(object, fields, QString(), &error);
    // The first failing field's path and reason become the failure message.
    if (!map)
        return Failure{error};
    return std::move(*map);
}

} // namespace GraphQLValidator
