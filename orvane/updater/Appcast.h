#pragma once

#include "AppcastItem.h"
#include "Result.h"

#include <QList>
#include <optional>

// The update feed: an RSS document in the appcast style. Each <item> offers one build:
//   <sparkle:version>BUILD</sparkle:version>
//   <sparkle:shortVersionString>VERSION</sparkle:shortVersionString>
//   <enclosure url="..." length="BYTES" sparkle:edSignature="BASE64" [sparkle:os="linux"]/>
// (version and build may also stand as enclosure attributes). Items that lack one of these, offer
// another system, or point at an address we do not download from (not https, unless on the base
// address the user set) are left out.
class Appcast
{
public:
    static constexpr char sparkleNamespace[] = "http://www.andymatuschak.org/xml-namespaces/sparkle";

    // Fails when the document is not a well-formed RSS feed. Relative enclosure addresses are
    // resolved against `feedUrl`.
    static Result<Appcast> parse(const QByteArray &xml, const QUrl &feedUrl);

    // Build numbers are dotted numbers compared part by part ("100" < "100.1" < "101");
    // anything else is not a build number.
    static bool isBuildNumber(const QString &build);
    static int compareBuilds(const QString &a, const QString &b);

    // The item with the highest build above `currentBuild`, if any.
    std::optional<AppcastItem> newestNewerThan(const QString &currentBuild) const;

    QList<AppcastItem> items;
};
