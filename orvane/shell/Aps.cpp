/*
 * Turns the "aps" dictionary of a push payload into Aps and its Alert, reading each member through
 * PayloadMember's typed getters; text named by a loc key is looked up through the caller's
 * function.
 */
#include "Aps.h"

#include "PayloadMember.h"

using namespace PayloadMember;

Aps::Alert Aps::Alert::fromDictionary(const QVariantMap &d, const TextLookup &localized)
{
    Alert a;
    a.title = text(d, QStringLiteral("title"));
    // A loc key wins over the plain text: with both "title" and "title-loc-key" present, title
    // becomes localized(key) and the key is kept as well.
    if (const auto key = text(d, QStringLiteral("title-loc-key"))) {
        a.titleLocKey = key;
        a.title = localized(*key);
    }
    a.subtitle = text(d, QStringLiteral("subtitle"));
    if (const auto key = text(d, QStringLiteral("subtitle-loc-key"))) {
        a.subtitleLocKey = key;
        a.subtitle = localized(*key);
    }
    a.body = text(d, QStringLiteral("body"));
    a.launchImage = text(d, QStringLiteral("launch-image"));
    return a;
}

Aps Aps::fromDictionary(const QVariantMap &d, const TextLookup &localized)
{
    Aps a;
    // A plain-text alert is not a dictionary and leaves alert empty.
    if (const auto alert = dictionary(d, QStringLiteral("alert")))
        a.alert = Alert::fromDictionary(*alert, localized);
    a.category = text(d, QStringLiteral("category"));
    a.badge = integer(d, QStringLiteral("badge"));
    a.mutableContent = integer(d, QStringLiteral("mutable-content"));
    a.contentAvailable = integer(d, QStringLiteral("content-available"));
    a.sound = text(d, QStringLiteral("sound"));
    a.threadId = text(d, QStringLiteral("thread-id"));
    a.targetContentId = text(d, QStringLiteral("target-content-id"));
    a.interruptionLevel = text(d, QStringLiteral("interruption-level"));
    a.relevanceScore = number(d, QStringLiteral("relevance-score"));
    a.filterCriteria = text(d, QStringLiteral("filter-criteria"));
    return a;
}
