/*
 * Parses an RSS update feed into AppcastItems with a streaming reader that tracks the element path
 * from the root. Child elements and enclosure attributes of each <item> are gathered as raw
 * strings. At the item's end, toItem() checks the system, build, address, length and signature,
 * and keeps the item only if all pass. newestNewerThan() then uses compareBuilds() to pick the
 * highest build above ours.
 */
#include "Appcast.h"

#include "Logging.h"
#include "ServiceAddress.h"

#include <QXmlStreamReader>

#include <algorithm>

#include <sodium.h>

namespace {

// Strings exactly as read from one <item>, before any check.
struct RawItem
{
    QString title, version, build, url, length, signature, os;
};

QString sparkleAttribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(Appcast::sparkleNamespace), QLatin1String(name)).toString();
}

std::optional<AppcastItem> toItem(const RawItem &raw, const QUrl &feedUrl)
{
    // An item that names no system counts as one for Linux.
    if (!raw.os.isEmpty() && raw.os != QLatin1String("linux"))
        return std::nullopt;
    AppcastItem item;
    item.title = raw.title.trimmed();
    item.build = raw.build.trimmed();
    // With no version text, the build stands for the version.
    item.version = raw.version.trimmed().isEmpty() ? item.build : raw.version.trimmed();
    if (!Appcast::isBuildNumber(item.build))
        return std::nullopt;
    const QUrl url(raw.url.trimmed(), QUrl::StrictMode);
    item.url = feedUrl.resolved(url);
    if (!url.isValid() || !ServiceAddress::isAcceptableFromService(item.url)) {
        qCWarning(lcShell) << "update feed: leaving out an item whose file is not on an https address";
        return std::nullopt;
    }
    bool ok = false;
    item.length = raw.length.trimmed().toLongLong(&ok);
    if (!ok || item.length <= 0)
        return std::nullopt;
    // Strict Base64, and the decoded size must be exactly crypto_sign_BYTES.
    const auto signature = QByteArray::fromBase64Encoding(raw.signature.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != crypto_sign_BYTES)
        return std::nullopt;
    item.signature = signature.decoded;
    return item;
}

} // namespace

Result<Appcast> Appcast::parse(const QByteArray &xml, const QUrl &feedUrl)
{
    QXmlStreamReader reader(xml);
    Appcast feed;
    bool sawRss = false;
    std::optional<RawItem> current;
    QStringList path; // element names from the root down, namespace-qualified for ours

    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const bool sparkle = reader.namespaceUri() == QLatin1String(sparkleNamespace);
            const QString name = (sparkle ? QStringLiteral("sparkle:") : QString()) + reader.name().toString();
            if (path.isEmpty()) {
                // A first element other than rss stops reading; sawRss stays false, so parse()
                // fails.
                if (name != QLatin1String("rss"))
                    break;
                sawRss = true;
            }
            path.append(name);
            // Only items at rss/channel/item (depth 3) are read; other item elements are passed
            // over.
            if (name == QLatin1String("item") && path.size() == 3 && path[1] == QLatin1String("channel")) {
                current = RawItem{};
            } else if (current && path.size() == 4) {
                if (name == QLatin1String("enclosure")) {
                    const auto attributes = reader.attributes();
                    current->url = attributes.value(QLatin1String("url")).toString();
                    current->length = attributes.value(QLatin1String("length")).toString();
                    current->signature = sparkleAttribute(attributes, "edSignature");
                    current->os = sparkleAttribute(attributes, "os");
                    // Attributes fill build and version only if no element gave them yet; a later
                    // element still overwrites them.
                    if (current->build.isEmpty())
                        current->build = sparkleAttribute(attributes, "version");
                    if (current->version.isEmpty())
                        current->version = sparkleAttribute(attributes, "shortVersionString");
                } else if (name == QLatin1String("title")) {
                    current->title = reader.readElementText(QXmlStreamReader::SkipChildElements);
                    // readElementText() consumes the end tag, so no EndElement comes for it and
                    // the path entry is removed here.
                    path.removeLast();
                } else if (name == QLatin1String("sparkle:version")) {
                    current->build = reader.readElementText(QXmlStreamReader::SkipChildElements);
                    path.removeLast();
                } else if (name == QLatin1String("sparkle:shortVersionString")) {
                    current->version = reader.readElementText(QXmlStreamReader::SkipChildElements);
                    path.removeLast();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The item's end tag turns the gathered strings into an item, or drops them.
            if (current && path.size() == 3 && path.last() == QLatin1String("item")) {
                if (auto item = toItem(*current, feedUrl))
                    feed.items.append(*item);
                current.reset();
            }
            if (!path.isEmpty())
                path.removeLast();
        }
    }
    if (reader.hasError() || !sawRss)
        return Failure{reader.hasError() ? reader.errorString() : QStringLiteral("not an RSS document")};
    return feed;
}

bool Appcast::isBuildNumber(const QString &build)
{
    if (build.isEmpty())
        return false;
    const QStringList parts = build.split(u'.');
    return std::all_of(parts.begin(), parts.end(), [](const QString &p) {
        // At most 18 digits a part, so toLongLong() in compareBuilds() stays within qint64.
        return !p.isEmpty() && p.size() <= 18 && std::all_of(p.begin(), p.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
}

int Appcast::compareBuilds(const QString &a, const QString &b)
{
    const QStringList pa = a.split(u'.'), pb = b.split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // Missing parts count as zero, so "100" equals "100.0" and is below "100.1".
        const qint64 x = i < pa.size() ? pa[i].toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<AppcastItem> Appcast::newestNewerThan(const QString &currentBuild) const
{
    std::optional<AppcastItem> best;
    for (const AppcastItem &item : items) {
        // Only builds strictly above ours count; among equal builds, the first item listed is
        // kept.
        if (compareBuilds(item.build, currentBuild) <= 0)
            continue;
        if (!best || compareBuilds(item.build, best->build) > 0)
            best = item;
    }
    return best;
}
