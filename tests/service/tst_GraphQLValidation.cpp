/*
 * Exercises `GraphQLResponse::read` against the generated field lists and the typed accessors on
 * raw result maps. Most cases start from a complete, valid list or device element, change one
 * field and either expect the whole answer to fail with no data, or read a single value back
 * through a dotted path. Separate tests cover bodies whose "data" is null or missing, and
 * accessors reading values of the wrong type.
 */
#include "QtPrinters.h"

#include "CheckinDeviceMutation.h"
#include "GraphQLResponse.h"
#include "ListsQuery.h"
#include "PhotosQuery.h"
#include "RandomPhotosQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A SimpleList element with every selected field present and valid. "link" is null, which is
// allowed, and "position" is 1.
QJsonObject listElement()
{
    return QJsonObject{{QStringLiteral("__typename"), QStringLiteral("SimpleList")}, {QStringLiteral("id"), QStringLiteral("a")},      {QStringLiteral("name"), QStringLiteral("A")},          {QStringLiteral("type"), QStringLiteral("photos")},
                       {QStringLiteral("link"), QJsonValue::Null},   {QStringLiteral("position"), 1}, {QStringLiteral("description"), QStringLiteral("text")}};
}

// Applies `change` to a fresh copy of the valid element and wraps it as
// `{"data":{"lists":[element]}}`, so each case differs from a passing answer in one field only.
QByteArray listsAnswer(const std::function<void(QJsonObject &)> &change)
{
    QJsonObject element = listElement();
    change(element);
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("lists"), QJsonArray{element}}}}}).toJson();
}

// The same for a check-in answer. The valid device starts with nvAvl `true` and rs `false`, so a
// case can alter or remove one field.
QByteArray deviceAnswer(const std::function<void(QJsonObject &)> &change)
{
    QJsonObject device{{QStringLiteral("__typename"), QStringLiteral("Device")}, {QStringLiteral("id"), QStringLiteral("d")}, {QStringLiteral("token"), QStringLiteral("t")}, {QStringLiteral("nvAvl"), true}, {QStringLiteral("rs"), false}};
    change(device);
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("checkinDevice"), device}}}}).toJson();
}

// The value at a dotted path of a result map ("lists.0.id"); an invalid QVariant for a null.
QVariant at(const QVariantMap &map, const QString &path)
{
    // Each segment that parses as an integer indexes a list, and any other segment is a map key.
    // For "lists.0.id" the walk goes map → "lists" list → element 0 → "id". A missing key or index
    // yields an invalid QVariant, so a null and an absent entry read back the same.
    QVariant node = map;
    for (const QString &key : path.split(u'.')) {
        bool isIndex = false;
        const int index = key.toInt(&isIndex);
        node = isIndex ? node.toList().value(index) : node.toMap().value(key);
    }
    return node;
}

// The expected value for a field that is null in the answer, matching what `at` returns for it.
const QVariant none;

} // namespace

// Every selected field must be there at every depth, null only where the field is nullable, each
// value of its type: anything else fails the whole answer, and the caller gets no partial data.
// "data" missing or null is a success without data.
TEST(GraphQLValidation, AnswersAgainstTheFieldLists)
{
    // The four field lists are bound once and shared by the cases.
    const GraphQLFields &lists = ListsQuery::Data::fields();
    const GraphQLFields &device = CheckinDeviceMutation::Data::fields();
    const GraphQLFields &photos = PhotosQuery::Data::fields();
    const GraphQLFields &random = RandomPhotosQuery::Data::fields();
    // `set` and `remove` return edits for `listsAnswer` and `deviceAnswer` to apply to the valid
    // element.
    const auto set = [](const char *key, QJsonValue value) {
        return [=](QJsonObject &o) { o.insert(QLatin1String(key), value); };
    };
    const auto remove = [](const char *key) { return [=](QJsonObject &o) { o.remove(QLatin1String(key)); }; };

    // `path` and `expected` have defaults, so failing cases can leave them out. The table pins
    // down the conversions. A whole number becomes text (42 → "42"), but 42.5 and `true` do not.
    // An integer field truncates 3.9 to 3 and takes -2^63, but rejects text, 2^63 and 1e300. A
    // flag takes only 0 or 1 as numbers.
    const struct
    {
        const char *label;
        const GraphQLFields &fields;
        QByteArray body;
        bool fails;
        const char *path = nullptr; // read back on success
        QVariant expected = {};
    } cases[] = {
        {"complete element", lists, listsAnswer([](QJsonObject &) {}), false, "lists.0.id", QStringLiteral("a")},
        {"nullable field missing", lists, listsAnswer(remove("description")), true},
        {"nullable field null", lists, listsAnswer(set("description", QJsonValue::Null)), false, "lists.0.description", none},
        {"__typename null", lists, listsAnswer(set("__typename", QJsonValue::Null)), true},
        {"__typename missing", lists, listsAnswer(remove("__typename")), true},
        {"text from a whole number", lists, listsAnswer(set("id", 42)), false, "lists.0.id", QStringLiteral("42")},
        {"text from a fraction", lists, listsAnswer(set("id", 42.5)), true},
        {"text from a boolean", lists, listsAnswer(set("id", true)), true},
        {"integer cuts the fraction", lists, listsAnswer(set("position", 3.9)), false, "lists.0.position", qlonglong(3)},
        {"integer from text", lists, listsAnswer(set("position", QStringLiteral("3"))), true},
        {"integer past 64 bits", lists, R"({"data":{"lists":[{"__typename":"SimpleList","id":"a","name":"A","type":"t","link":null,"position":9223372036854775808,"description":null}]}})", true},
        {"integer at the 64-bit limit", lists, R"({"data":{"lists":[{"__typename":"SimpleList","id":"a","name":"A","type":"t","link":null,"position":-9223372036854775808,"description":null}]}})", false, "lists.0.position", qlonglong(std::numeric_limits<qint64>::min())},
        {"integer 1e300", lists, listsAnswer(set("position", 1e300)), true},
        {"flag from 1", device, deviceAnswer(set("nvAvl", 1)), false, "checkinDevice.nvAvl", true},
        {"flag from 0", device, deviceAnswer(set("rs", 0)), false, "checkinDevice.rs", false},
        {"flag from 2", device, deviceAnswer(set("rs", 2)), true},
        {"flag from text", device, deviceAnswer(set("rs", QStringLiteral("true"))), true},
        {"flag missing", device, deviceAnswer(remove("rs")), true},
        {"flag null", device, deviceAnswer(set("rs", QJsonValue::Null)), false, "checkinDevice.rs", none},
        {"root object lacks __typename", device, deviceAnswer(remove("__typename")), true},
        {"root object null", device, R"({"data":{"checkinDevice":null}})", false, "checkinDevice", none},
        {"root object missing", device, R"({"data":{}})", true},
        {"object as a list", device, R"({"data":{"checkinDevice":[]}})", true},
        {"list as an object", lists, R"({"data":{"lists":{}}})", true},
        {"list element null", lists, R"({"data":{"lists":[null]}})", false, "lists.0", none},
        {"list element a number", lists, R"({"data":{"lists":[1]}})", true},
        {"a bad element fails its good neighbours", lists, R"({"data":{"lists":[{"__typename":"SimpleList","id":"b","name":"B","type":"t","link":null,"position":"2","description":null},{"__typename":"SimpleList","id":"c","name":"C","type":"t","link":null,"position":3,"description":null}]}})", true},
        {"nested object null", photos, R"({"data":{"photos":{"__typename":"Photos","after":null,"before":null,"listId":null,"entries":[{"__typename":"Photo","id":"p","type":null,"color":null,"blurHash":null,"creator":null,"urls":null,"width":null,"height":null,"link":null,"linkable":null,"heading":null}]}}})", false, "photos.entries.0.urls", none},
        {"nested object lacks a field", photos, R"({"data":{"photos":{"__typename":"Photos","after":null,"before":null,"listId":null,"entries":[{"__typename":"Photo","id":"p","type":null,"color":null,"blurHash":null,"creator":null,"urls":{"__typename":"PhotoUrls"},"width":null,"height":null,"link":null,"linkable":null,"heading":null}]}}})", true},
        {"nested object lacks its __typename", photos, R"({"data":{"photos":{"__typename":"Photos","after":null,"before":null,"listId":null,"entries":[{"__typename":"Photo","id":"p","type":null,"color":null,"blurHash":null,"creator":null,"urls":{"thumb":"t"},"width":null,"height":null,"link":null,"linkable":null,"heading":null}]}}})", true},
        {"random photo with null urls", random, R"({"data":{"randomPhotos":[{"__typename":"Photo","id":"r","type":null,"color":null,"blurHash":null,"creator":null,"urls":null,"width":1,"height":2,"link":null,"linkable":true,"heading":null}]}})", false, "randomPhotos.0.urls", none},
        {"random photo lacks urls", random, R"({"data":{"randomPhotos":[{"__typename":"Photo","id":"r","type":null,"color":null,"blurHash":null,"creator":null,"width":1,"height":2,"link":null,"linkable":true,"heading":null}]}})", true},
        {"data not an object", lists, R"({"data":"lists"})", true},
        {"body not JSON", lists, "<html>busy</html>", true},
        {"body a JSON list", lists, "[]", true},
    };
    // A failing case must also leave `data` empty. A passing case without a path only checks that
    // validation succeeded.
    for (const auto &c : cases) {
        const auto result = GraphQLResponse::read(c.body, c.fields);
        EXPECT_EQ(result.isFailure(), c.fails) << c.label << ": " << result.failure.value_or(QString()).toStdString();
        if (c.fails) {
            EXPECT_FALSE(result.data) << c.label; // no partial data
        } else if (c.path) {
            // `ASSERT` keeps the read-back from dereferencing empty data. `at` receives the
            // validated result map, not the raw JSON.
            ASSERT_TRUE(result.data) << c.label;
            EXPECT_EQ(at(result.data->resultMap(), QString::fromUtf8(c.path)), c.expected) << c.label;
        }
    }
}

// The three bodies are "data" null with errors, "data" missing with errors, and an empty object.
// None counts as a failure, none yields data, and the server's error messages are still collected:
// one for each of the first two bodies and none for `{}`.
TEST(GraphQLValidation, MissingOrNullDataIsSuccessWithoutData)
{
    for (const QByteArray &body : {QByteArray(R"({"data":null,"errors":[{"message":"busy"}]})"),
                                  QByteArray(R"({"errors":[{"message":"busy"}]})"), QByteArray("{}")}) {
        const auto result = GraphQLResponse::read(body, ListsQuery::Data::fields());
        EXPECT_FALSE(result.isFailure()) << body.constData();
        EXPECT_FALSE(result.data) << body.constData();
        EXPECT_EQ(result.errors.size(), body == "{}" ? 0 : 1) << body.constData();
    }
}

// Typed reading never fails: a missing entry, a null and a value of another type read as none.
TEST(GraphQLValidation, AccessorsReadOtherTypesAsNone)
{
    // Built straight from a map, bypassing validation. "id" holds a number, "name" a null, "link"
    // is absent and "position" holds 2. Only the typename and the position come back as values.
    const ListsQuery::Data::List list(QVariantMap{{QStringLiteral("__typename"), QStringLiteral("SimpleList")},
                                                  {QStringLiteral("id"), qlonglong(7)},
                                                  {QStringLiteral("name"), QVariant()},
                                                  {QStringLiteral("position"), qlonglong(2)}});
    EXPECT_EQ(list.typeName(), QStringLiteral("SimpleList"));
    EXPECT_EQ(list.id(), std::nullopt);
    EXPECT_EQ(list.name(), std::nullopt);
    EXPECT_EQ(list.link(), std::nullopt);
    EXPECT_EQ(list.position(), 2);

    // One element that is neither an object nor a null (the 3) makes `lists()` none as a whole.
    // Without it, the null element reads as an empty optional beside the present one.
    const ListsQuery::Data mixed(QVariantMap{{QStringLiteral("lists"), QVariantList{QVariantMap{}, QVariant(), 3}}});
    EXPECT_EQ(mixed.lists(), std::nullopt);
    const ListsQuery::Data withNull(QVariantMap{{QStringLiteral("lists"), QVariantList{QVariantMap{}, QVariant()}}});
    ASSERT_TRUE(withNull.lists());
    ASSERT_EQ(withNull.lists()->size(), 2);
    EXPECT_TRUE(withNull.lists()->at(0).has_value());
    EXPECT_FALSE(withNull.lists()->at(1).has_value());
}
