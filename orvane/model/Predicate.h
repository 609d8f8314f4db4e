#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A filter of stored records, compiled to SQL whose values are bound parameters. Comparisons follow
// the object database's rules for absent values: an absent field equals only an absent value, so a
// record without `type` passes notEqual("type", "random").
class Predicate
{
public:
    Predicate() = default; // every record

    static Predicate equal(const QString &field, const QVariant &value);
    static Predicate notEqual(const QString &field, const QVariant &value);
    static Predicate in(const QString &field, const QStringList &values);

    Predicate operator&&(const Predicate &other) const;
    Predicate operator!() const;

    bool isEmpty() const { return m_sql.isEmpty(); }
    // The condition for the columns of the table named `alias`, with '?' for each argument.
    QString sql(const QString &alias) const;
    QVariantList arguments() const { return m_arguments; }
    QStringList fields() const { return m_fields; }

private:
    static Predicate compare(const QString &field, const char *op, const QVariant &value);

    QString m_sql; // column references are written "@.name"
    QVariantList m_arguments;
    QStringList m_fields;
};
