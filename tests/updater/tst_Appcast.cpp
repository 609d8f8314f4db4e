/*
 * Tests Appcast::parse, newestNewerThan, compareBuilds and isBuildNumber against Sparkle-style RSS
 * text built by the item and feed helpers. Each parse is given feedUrl, which relative enclosure
 * addresses are resolved against. The tests check which items survive filtering and that the
 * survivors keep feed order. They check that fields are read whether they sit in child elements or
 * on the enclosure, that malformed documents yield a non-empty error, and how build strings order.
 */
#include "QtPrinters.h"
#include "Appcast.h"

#include <gtest/gtest.h>

namespace {

// 64 bytes, the size of a libsodium detached signature (crypto_sign_BYTES), sent as Base64; parsed
// items are expected to hold the decoded 64 bytes, not the attribute text.
const QByteArray signature = QByteArray(64, 'S').toBase64();

// sparkle:version is `build` and shortVersionString is "1." plus build, so item("105", …) parses
// to version "1.105". Length is always 10. `extra` is pasted raw among the enclosure attributes,
// and `sig` lets a case supply a bad signature.
QByteArray item(const char *build, const char *url, const char *extra = "", const QByteArray &sig = signature)
{
    return QByteArray("<item><title>v</title><sparkle:version>") + build
           + "</sparkle:version><sparkle:shortVersionString>1." + build
           + "</sparkle:shortVersionString><enclosure url=\"" + url + "\" length=\"10\" sparkle:edSignature=\""
           + sig + "\" " + extra + "/></item>";
}

// The channel declares the sparkle namespace, without which the sparkle: prefixed names inside
// each item would not be well-formed XML.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>Orvane</title>"
           + items + "</channel></rss>";
}

// A relative enclosure resolves against this: "Orvane-105.AppImage" replaces the last path
// segment, giving .../linux/Orvane-105.AppImage.
const QUrl feedUrl(QStringLiteral("https://updates.example.test/linux/appcast.xml"));

} // namespace

// Eight items go in and only 101, 105 and 104 come out, in feed order. A wrong os, plain http off
// the configured base, a short signature or a non-numeric build drops just that item instead of
// failing the whole parse.
TEST(Appcast, ReadsItemsAndLeavesOutWhatCannotBeUsed)
{
    const QByteArray xml = feed(item("101", "https://dl.example.test/Orvane-101.AppImage")
                                + item("105", "Orvane-105.AppImage")                       // relative
                                + item("110", "https://dl.example.test/x.exe", "sparkle:os=\"windows\"")
                                + item("111", "http://dl.example.test/insecure.AppImage")  // not https
                                + item("113", "http://127.0.0.1:8080/local.AppImage")      // http, not the base set
                                + item("112", "https://dl.example.test/a", "", "c2hvcnQ=") // short signature
                                + item("1x3", "https://dl.example.test/b")                 // not a build
                                + item("104", "https://dl.example.test/l", "sparkle:os=\"linux\""));
    const auto parsed = Appcast::parse(xml, feedUrl);
    ASSERT_TRUE(parsed) << parsed.error().toStdString();
    QStringList builds;
    for (const AppcastItem &i : parsed->items)
        builds << i.build;
    EXPECT_EQ(builds, (QStringList{QStringLiteral("101"), QStringLiteral("105"), QStringLiteral("104")}));
    // Index 1 is the relative item only because filtering keeps the feed's order.
    const AppcastItem &relative = parsed->items[1];
    EXPECT_EQ(relative.url, QUrl(QStringLiteral("https://updates.example.test/linux/Orvane-105.AppImage")));
    EXPECT_EQ(relative.version, QStringLiteral("1.105"));
    EXPECT_EQ(relative.length, 10);
    // Compared with the raw 64 bytes: the parser must Base64-decode the attribute.
    EXPECT_EQ(relative.signature, QByteArray(64, 'S'));
}

// Builds and versions can also be enclosure attributes instead of child elements of the item; both
// placements must give the same fields.
TEST(Appcast, VersionsMayStandOnTheEnclosure)
{
    const QByteArray xml = feed("<item><enclosure url=\"https://dl.example.test/o\" length=\"5\" sparkle:version=\"120\" "
                                "sparkle:shortVersionString=\"1.2\" sparkle:edSignature=\"" + signature + "\"/></item>");
    const auto parsed = Appcast::parse(xml, feedUrl);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->items.size(), 1);
    EXPECT_EQ(parsed->items[0].build, QStringLiteral("120"));
    EXPECT_EQ(parsed->items[0].version, QStringLiteral("1.2"));
}

// An unclosed document, plain text, an HTML page, empty input and content after the closing rss
// element must each fail with an error text, not succeed with zero items.
TEST(Appcast, RefusesDocumentsThatAreNotFeeds)
{
    for (const QByteArray &xml : {QByteArray("<rss><channel><item>"), QByteArray("not xml at all"),
                                  QByteArray("<html><body>maintenance</body></html>"), QByteArray(),
                                  QByteArray(feed(item("101", "https://a.test/b")) + "<trailing/>")}) {
        const auto parsed = Appcast::parse(xml, feedUrl);
        EXPECT_FALSE(parsed) << xml.constData();
        EXPECT_FALSE(parsed.error().isEmpty());
    }
}

// Builds 99, 101 and 100.1 are offered. The result is the highest build strictly above the current
// one. For current "1" all three qualify and 101 wins. For "100.1" only 101 qualifies. For "101"
// and "200" nothing does.
TEST(Appcast, NewestBuildAboveOurs)
{
    const auto parsed = Appcast::parse(feed(item("99", "https://a.test/1") + item("101", "https://a.test/2")
                                            + item("100.1", "https://a.test/3")),
                                       feedUrl);
    ASSERT_TRUE(parsed);
    const struct
    {
        const char *current;
        const char *expected; // nullptr: none
    } cases[] = {{"100", "101"}, {"100.1", "101"}, {"101", nullptr}, {"200", nullptr}, {"1", "101"}};
    for (const auto &c : cases) {
        const auto best = parsed->newestNewerThan(QString::fromLatin1(c.current));
        // An empty QString stands in for no result on both sides, so a missing item matches a
        // nullptr expectation.
        EXPECT_EQ(best ? best->build : QString(), c.expected ? QString::fromLatin1(c.expected) : QString()) << c.current;
    }
}

// Parts are compared as numbers, not text: "100.10" is above "100.9", and "2" is below "10". A
// missing part counts as zero, so "100" equals "100.0", while "1.2.3" is above "1.2" through its
// extra 3.
TEST(Appcast, BuildNumbersCompareByParts)
{
    const struct
    {
        const char *a, *b;
        int order;
    } cases[] = {{"100", "100", 0}, {"100", "100.0", 0}, {"99", "100", -1}, {"100.10", "100.9", 1},
                 {"2", "10", -1}, {"1.2.3", "1.2", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(Appcast::compareBuilds(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << " " << c.b;
    // Only dot-separated groups of digits qualify; an empty group, a letter, a sign or a leading
    // space each disqualifies the string.
    for (const char *bad : {"", "1..2", "1a", "v100", "1.-2", " 1"})
        EXPECT_FALSE(Appcast::isBuildNumber(QString::fromLatin1(bad))) << bad;
}
