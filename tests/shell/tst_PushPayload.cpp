/*
 * Checks how push payloads become Notif and Aps records: which texts, images and action fields are
 * taken, and how localization keys are translated. It also checks how integer, number and text
 * members are accepted or dropped. Each payload is parsed from JSON into a variant map and passed,
 * with a translation function, to Notif::fromPayload or Aps::fromDictionary. The resulting
 * optional fields are compared with expected ones, where an empty optional means the member was
 * absent or rejected.
 */
#include "QtPrinters.h"
#include "Aps.h"
#include "Notif.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QVariantMap json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    // A parse error records a failure but still returns; a document that is not an object gives an
    // empty map.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.toVariant().toMap();
}

// A table that translates a few keys; any other key stays itself, as an untranslated key does.
QString german(const QString &key)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Update"), QStringLiteral("Aktualisieren")},
        {QStringLiteral("OK"), QStringLiteral("Gut")},
        {QStringLiteral("greeting"), QStringLiteral("Hallo")},
        {QStringLiteral("tagline"), QStringLiteral("Neue Bilder")},
    };
    // Falls back to the key itself, so "no.such.key" comes back unchanged.
    return table.value(key, key);
}

using Text = std::optional<QString>;
// An empty optional, for fields the payload must leave unset.
const Text none;
Text t(const char *s) { return QString::fromUtf8(s); }

} // namespace

TEST(PushPayload, NotifFromPayloads)
{
    // Across the rows, the action title defaults to the translated "OK". It becomes the translated
    // "Update" for the UPATE_AVAILABLE category, and is absent when the LINK category sets the
    // forward arrow as action image. A lowercase "link" matches neither. A string title-loc-key
    // replaces the title with its translation, and a numeric one is ignored.
    const struct
    {
        const char *name;
        const char *payload;
        Text title, subtitle, content, launchImage, actionTitle, actionImage;
        bool hasAps, hasAlert, hasData;
    } cases[] = {
        {"link with address",
         R"({"aps":{"alert":{"title":"New set","body":"Look"},"category":"LINK"},"data":{"url":"https://x.test/a"}})",
         t("New set"), none, t("Look"), none, none, t("arrowshape.turn.up.forward.fill"), true, true, true},
        {"localized title key replaces the title",
         R"({"aps":{"alert":{"title":"plain","title-loc-key":"greeting"}}})",
         t("Hallo"), none, none, none, t("Gut"), none, true, true, false},
        {"untranslated title key reads as the key",
         R"({"aps":{"alert":{"title":"plain","title-loc-key":"no.such.key"}}})",
         t("no.such.key"), none, none, none, t("Gut"), none, true, true, false},
        {"title key that is a number is ignored",
         R"({"aps":{"alert":{"title":"plain","title-loc-key":7}}})",
         t("plain"), none, none, none, t("Gut"), none, true, true, false},
        {"localized subtitle key and launch image",
         R"({"aps":{"alert":{"subtitle":"s","subtitle-loc-key":"tagline","launch-image":"star"}}})",
         none, t("Neue Bilder"), none, t("star"), t("Gut"), none, true, true, false},
        {"alert as text gives no alert record",
         R"({"aps":{"alert":"Hello there","category":"OTHER"}})",
         none, none, none, none, t("Gut"), none, true, false, false},
        {"update category", R"({"aps":{"category":"UPATE_AVAILABLE"}})",
         none, none, none, none, t("Aktualisieren"), none, true, false, false},
        {"category compared exactly", R"({"aps":{"category":"link"},"data":{"url":"https://x.test"}})",
         none, none, none, none, t("Gut"), none, true, false, true},
        {"data as a list", R"({"aps":{"category":"LINK"},"data":["https://x.test"]})",
         none, none, none, none, none, t("arrowshape.turn.up.forward.fill"), true, false, false},
        {"aps that is not a dictionary", R"({"aps":"text","data":{}})",
         none, none, none, none, t("Gut"), none, false, false, true},
        {"empty payload", "{}", none, none, none, none, t("Gut"), none, false, false, false},
        {"empty texts stay texts", R"({"aps":{"alert":{"title":"","body":""}}})",
         t(""), none, t(""), none, t("Gut"), none, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The translator is applied during parsing, so the Notif already holds the final texts.
        const Notif n = Notif::fromPayload(json(c.payload), german);
        EXPECT_EQ(n.title, c.title);
        EXPECT_EQ(n.subtitle, c.subtitle);
        EXPECT_EQ(n.content, c.content);
        EXPECT_EQ(n.launchImage, c.launchImage);
        EXPECT_EQ(n.actionTitle, c.actionTitle);
        EXPECT_EQ(n.actionImage, c.actionImage);
        EXPECT_EQ(n.aps.has_value(), c.hasAps);
        // True only when aps exists and has an alert record; an alert given as plain text yields
        // none.
        EXPECT_EQ(n.aps && n.aps->alert, c.hasAlert);
        EXPECT_EQ(n.data.has_value(), c.hasData);
    }
}

TEST(PushPayload, LocKeysAreKeptAndArgumentsNeverRead)
{
    // Only the title and subtitle keys are kept; the args and the plain loc-key stay empty even
    // though the payload holds them.
    const Notif n = Notif::fromPayload(json(R"({"aps":{"alert":{
        "title-loc-key":"greeting","title-loc-args":["a"],"subtitle-loc-key":"tagline",
        "subtitle-loc-args":["b"],"loc-key":"k","loc-args":["c"]}}})"), german);
    ASSERT_TRUE(n.aps && n.aps->alert);
    const Aps::Alert &a = *n.aps->alert;
    EXPECT_EQ(a.titleLocKey, t("greeting"));
    EXPECT_EQ(a.subtitleLocKey, t("tagline"));
    EXPECT_FALSE(a.titleLocArgs || a.subtitleLocArgs || a.locKey || a.locArgs);
    EXPECT_EQ(n.data, std::nullopt);
}

TEST(PushPayload, TheLanguageIsTheOneCurrentWhenParsed)
{
    const QVariantMap payload = json(R"({"aps":{"category":"UPATE_AVAILABLE"}})");
    const Notif shown = Notif::fromPayload(payload, german);
    // Parsing the same payload again with an identity translator gives the untranslated title, so
    // each Notif keeps the language in effect at its own parse.
    const Notif later = Notif::fromPayload(payload, [](const QString &key) { return key; });
    EXPECT_EQ(shown.actionTitle, t("Aktualisieren"));
    EXPECT_EQ(later.actionTitle, t("Update"));
}

TEST(PushPayload, IntegerAndNumberMembers)
{
    const struct
    {
        const char *aps;
        std::optional<qint64> badge;
        std::optional<double> relevance;
    } cases[] = {
        {R"({"badge":5,"relevance-score":0.5})", 5, 0.5},
        {R"({"badge":5.0,"relevance-score":1})", 5, 1.0},
        {R"({"badge":-3})", -3, std::nullopt},
        {R"({"badge":"5","relevance-score":"0.5"})", std::nullopt, std::nullopt},
        {R"({"badge":5.5})", std::nullopt, std::nullopt},
        {R"({"badge":true,"relevance-score":false})", std::nullopt, std::nullopt},
        {R"({"badge":1e30})", std::nullopt, std::nullopt},
        {R"({"badge":9223372036854775807})", std::numeric_limits<qint64>::max(), std::nullopt},
        {R"({"badge":null,"relevance-score":null})", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.aps);
        const Aps aps = Aps::fromDictionary(json(c.aps), german);
        EXPECT_EQ(aps.badge, c.badge);
        EXPECT_EQ(aps.relevanceScore, c.relevance);
    }

    // The same rules hold for every integer member; texts need strings.
    QVariantMap native{{QStringLiteral("mutable-content"), QVariant::fromValue<qulonglong>(1)},
                       {QStringLiteral("content-available"), QVariant::fromValue<qulonglong>(1ULL << 63)},
                       {QStringLiteral("sound"), QByteArray("ping")},
                       {QStringLiteral("thread-id"), QStringLiteral("t1")}};
    const Aps aps = Aps::fromDictionary(native, german);
    EXPECT_EQ(aps.mutableContent, 1);
    EXPECT_EQ(aps.contentAvailable, std::nullopt);
    EXPECT_EQ(aps.sound, std::nullopt);
    EXPECT_EQ(aps.threadId, t("t1"));
    // link is absent because the dictionary has no such key.
    EXPECT_EQ(aps.link, std::nullopt);
}
