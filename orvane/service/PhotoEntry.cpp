/*
 * Builds Photo values from the entries of a service answer, through one builder shared by feed
 * pages and random photos. The two entry points differ only in where the type comes from and in
 * whether the wallpaper URL is read. An entry that fails the id checks produces a null PhotoPtr
 * and an info log line instead of a photo.
 */
#include "PhotoEntry.h"

#include "Logging.h"
#include "SafePathComponent.h"

namespace PhotoEntry {

namespace {

QString textOf(const GraphQLObject &o, const char *key)
{
    // A missing member comes back as a null QString rather than as an absent value, so every text
    // field of the Photo is always a string.
    return o.string(QLatin1String(key)).value_or(QString());
}

PhotoPtr make(const std::optional<GraphQLObject> &entry, bool random, qsizetype index)
{
    // A null entry skips the id lookup. The reasons for skipping are then tested in order: null
    // entry, missing id, then an id that isSafePathComponent rejects.
    const std::optional<QString> id = entry ? entry->string(QStringLiteral("id")) : std::nullopt;
    if (!id || !isSafePathComponent(*id)) {
        // For example, entry 4 without an id logs "skipping photo entry 4: no text id".
        qCInfo(lcNet).noquote() << QStringLiteral("skipping photo entry %1: %2")
                                       .arg(index)
                                       .arg(!entry ? QStringLiteral("null")
                                            : !id  ? QStringLiteral("no text id")
                                                   : QStringLiteral("its id is not a safe file name"));
        return {};
    }
    // A missing "urls" member becomes an empty object, so the thumb and wp lookups below give
    // empty text.
    const GraphQLObject urls = entry->object(QStringLiteral("urls")).value_or(GraphQLObject());
    // For random photos the answer's own "type" is ignored, and only they read "wp". Page entries
    // leave wpUrl empty.
    return Photo::make({
        .id = *id,
        .type = random ? toText(PhotoType::Random) : textOf(*entry, "type"),
        .creator = textOf(*entry, "creator"),
        .blurHash = textOf(*entry, "blurHash"),
        .color = textOf(*entry, "color"),
        .width = entry->integer(QStringLiteral("width")),
        .height = entry->integer(QStringLiteral("height")),
        .link = textOf(*entry, "link"),
        .linkable = entry->flag(QStringLiteral("linkable")),
        .heading = textOf(*entry, "heading"),
        .thumbUrl = textOf(urls, "thumb"),
        .wpUrl = random ? textOf(urls, "wp") : QString(),
    });
}

} // namespace

PhotoPtr fromPage(const std::optional<GraphQLObject> &entry, qsizetype index)
{
    return make(entry, false, index);
}

PhotoPtr fromRandom(const std::optional<GraphQLObject> &entry, qsizetype index)
{
    return make(entry, true, index);
}

} // namespace PhotoEntry
