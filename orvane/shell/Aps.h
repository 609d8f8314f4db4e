#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The standard "aps" dictionary of a push payload. Every member is optional: a missing member, or
// one of the wrong type, is none (never an empty text). Only `alert` and `category` are used by
// the rest of the application; the others are kept as the payload gave them.
struct Aps
{
    // The localized text of a key in the interface language current at parsing time.
    using TextLookup = std::function<QString(const QString &key)>;

    // The "alert" dictionary of "aps".
    struct Alert
    {
        std::optional<QString> title;       // "title", replaced by the localized "title-loc-key"
        std::optional<QString> subtitle;    // "subtitle", replaced by the localized "subtitle-loc-key"
        std::optional<QString> body;        // "body"
        std::optional<QString> launchImage; // "launch-image"
        std::optional<QString> titleLocKey;
        std::optional<QStringList> titleLocArgs;    // not read from the payload
        std::optional<QString> subtitleLocKey;
        std::optional<QStringList> subtitleLocArgs; // not read from the payload
        std::optional<QString> locKey;              // not read from the payload
        std::optional<QStringList> locArgs;         // not read from the payload

        static Alert fromDictionary(const QVariantMap &alert, const TextLookup &localized);
    };

    std::optional<Alert> alert; // only when "alert" is a dictionary; plain-text alerts give none
    std::optional<QString> category;
    std::optional<qint64> badge;
    std::optional<qint64> mutableContent;   // "mutable-content"
    std::optional<qint64> contentAvailable; // "content-available"
    std::optional<QString> sound;
    std::optional<QString> threadId;        // "thread-id"
    std::optional<QString> targetContentId; // "target-content-id"
    std::optional<QString> interruptionLevel; // "interruption-level"
    std::optional<double> relevanceScore;     // "relevance-score"
    std::optional<QString> filterCriteria;    // "filter-criteria"
    std::optional<QString> link;              // never read from the payload

    static Aps fromDictionary(const QVariantMap &aps, const TextLookup &localized);
};
