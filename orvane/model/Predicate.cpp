/*
 * Builds SQL filter fragments that write column references as "@." placeholders and each value as
 * a '?' parameter. Combining fragments keeps the arguments in the same order as their '?' marks.
 * sql() puts the table alias in at the end.
 */
#include "Predicate.h"

#include <QJsonArray>
#include <QJsonDocument>

// For example, compare("type", "IS NOT", "random") gives (@."type" IS NOT ?) with the one argument
// "random".
Predicate Predicate::compare(const QString &field, const char *op, const QVariant &value)
{
    Predicate p;
    // IS / IS NOT compare absent values the way the object database does (NULL IS NULL holds).
    p.m_sql = u"(@.\"" % field % u"\" " % QLatin1String(op) % u" ?)";
    p.m_arguments = {value};
    p.m_fields = {field};
    return p;
}

Predicate Predicate::equal(const QString &field, const QVariant &value)
{
    return compare(field, "IS", value);
}

Predicate Predicate::notEqual(const QString &field, const QVariant &value)
{
    return compare(field, "IS NOT", value);
}

Predicate Predicate::in(const QString &field, const QStringList &values)
{
    Predicate p;
    // One JSON array parameter, however many values; COALESCE makes an absent field "not in".
    p.m_sql = u"COALESCE(@.\"" % field % u"\" IN (SELECT value FROM json_each(?)), 0)";
    // The values {"a","b"} become the single argument ["a","b"], and json_each expands it into one
    // row per value.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact);
    p.m_arguments = {QString::fromUtf8(json)};
    p.m_fields = {field};
    return p;
}

Predicate Predicate::operator&&(const Predicate &other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    Predicate p;
    p.m_sql = u'(' % m_sql % u" AND " % other.m_sql % u')';
    // The left side's arguments come first, matching the order of their '?' marks in the joined
    // text.
    p.m_arguments = m_arguments + other.m_arguments;
    p.m_fields = m_fields + other.m_fields;
    return p;
}

Predicate Predicate::operator!() const
{
    Predicate p = *this;
    // Negating the empty predicate (every record) gives "0", which matches no record; arguments
    // and fields are kept as they are.
    p.m_sql = isEmpty() ? QStringLiteral("0") : u"(NOT " % m_sql % u')';
    return p;
}

QString Predicate::sql(const QString &alias) const
{
    // The empty predicate gives "1", true for every row. Otherwise sql("p") turns @."id" into
    // p."id".
    if (isEmpty())
        return QStringLiteral("1");
    QString out = m_sql;
    return out.replace(QStringLiteral("@."), alias + u'.');
}
