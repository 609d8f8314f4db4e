/*
 * Record type for a list entry with an id, name, type, optional link and position. The
 * constructors fill it, url() checks the link, and detachedCopy() copies the present fields into a
 * fresh record.
 */
#include "LIST.h"

#include "RealmManager.h"

namespace {
using Kind = RecordSchema::Kind;

QVariantList listDefaults()
{
    // The defaults follow the schema order: empty texts, no link and position 0.
    return {QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QVariant(), QVariant::fromValue<qint64>(0)};
}
} // namespace

const RecordSchema &LIST::schema()
{
    static const RecordSchema s{
        QStringLiteral("LIST"),
        {
            {QStringLiteral("id"), Kind::Text},
            {QStringLiteral("name"), Kind::Text},
            {QStringLiteral("type"), Kind::Text},
            {QStringLiteral("link"), Kind::OptionalText},
            {QStringLiteral("position"), Kind::Integer},
        },
        &listDefaults,
    };
    return s;
}

LIST::LIST()
    : RecordObject(schema())
{
}

LIST::LIST(const QString &id, const QString &name, const QString &type, const QString &link, qint64 position)
    : LIST()
{
    // Null strings become empty ones for the three required text fields, while the link is passed
    // through as given, since its field is optional.
    setId(id.isNull() ? QStringLiteral("") : id);
    setName(name.isNull() ? QStringLiteral("") : name);
    setType(type.isNull() ? QStringLiteral("") : type);
    setLink(link);
    setPosition(position);
}

LIST::LIST(std::shared_ptr<RecordRow> row)
    : RecordObject(std::move(row))
{
}

ListPtr LIST::make(const QString &id, const QString &name, const QString &type, const QString &link, qint64 position)
{
    return std::make_shared<LIST>(id, name, type, link, position);
}

bool LIST::deleteAll(RealmManager *realm)
{
    return realm->removeAll<LIST>();
}

QUrl LIST::url() const
{
    // An invalidated record or an empty link gives an empty URL.
    if (isInvalidated() || link().isEmpty())
        return {};
    // StrictMode rejects a link with invalid characters instead of repairing it, so such a link
    // also gives an empty URL.
    const QUrl url(link(), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

ListPtr LIST::detachedCopy() const
{
    auto copy = std::make_shared<LIST>();
    copyPresentFieldsTo(*copy);
    return copy;
}
