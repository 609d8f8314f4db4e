/*
 * Checks the GraphQL operation classes from both ends: the exact request bodies they post, how
 * absent, null and given input fields come out in "variables", the kind and typename each reports,
 * and that results assembled in code equal a validated server answer. Each test walks a table of
 * cases and tags every failed expectation with the case's label. The golden bodies pin the
 * document text and the variables together. The later tests look only at the variables or the
 * results.
 */
#include "QtPrinters.h"

#include "CheckinDeviceMutation.h"
#include "CreateReactionMutation.h"
#include "GraphQLResponse.h"
#include "ListsQuery.h"
#include "PhotosQuery.h"
#include "RandomPhotosQuery.h"
#include "UpdateDeviceMutation.h"
#include "UpdateReactionMutation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds a check-in with every device variable filled in, so the golden body has a key for each
// one. `apnsToken` is given as `std::nullopt`, so it is sent as `null` rather than left out.
// `appBuild` 456.0 comes out as the JSON number 456 and `randomWallpaperFrequency` 3600 as 3600.
std::unique_ptr<GraphQLOperation> checkinEverything()
{
    // Every preferences field is set, so the nested "preferences" object in the golden body lists
    // all thirteen keys, sorted alphabetically.
    PreferencesInput prefs;
    prefs.enableOnMacbookScreenOnly = true;
    prefs.language = QStringLiteral("de");
    prefs.launchAtLogin = false;
    prefs.localImagesEnabled = true;
    prefs.localStorage = QStringLiteral("/home/u/Pictures/Orvane");
    prefs.makeTheNotchDisappear = false;
    prefs.randomWallpaper = true;
    prefs.randomWallpaperFrequency = qint64(3600);
    prefs.randomWallpaperFromMyLibrary = false;
    prefs.setWallpaperForScreens = true;
    prefs.showIconInDock = false;
    prefs.showStickyRandomWallpapers = true;
    prefs.updateAuto = true;
    // Designated initializers must follow the member order of DeviceMutationVariables. The golden
    // body, however, lists the keys sorted, not in this order.
    return std::make_unique<CheckinDeviceMutation>(DeviceMutationVariables{
        .uid = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"),
        .appVer = QStringLiteral("1.0.0"),
        .appBuild = 456.0,
        .deviceModel = QStringLiteral("ThinkPad X1"),
        .osName = QStringLiteral("Linux"),
        .osVer = QStringLiteral("6.1.0"),
        .lang = QStringLiteral("en"),
        .prefLang = QStringLiteral("de"),
        .screens = GraphQLStringList{QStringLiteral("0,0,1920,1080"), QStringLiteral("1920,0,1280,800")},
        .distr = 1,
        .apnsToken = std::nullopt,
        .preferences = prefs,
    });
}

// Only `uid` and `apnsToken` are given. The golden body still carries every other declared
// variable, each as `null`, "preferences" included.
std::unique_ptr<GraphQLOperation> pushTokenUpdate()
{
    return std::make_unique<UpdateDeviceMutation>(
        DeviceMutationVariables{.uid = QStringLiteral("dev-1"), .apnsToken = QStringLiteral("push-1")});
}

// One golden row: a label for failure messages, a factory so each case gets a fresh operation, the
// expected length of the operation definition and the exact expected request body.
struct Golden
{
    const char *label;
    // Returning a `unique_ptr` to the base class lets operations of different types share one
    // table.
    std::function<std::unique_ptr<GraphQLOperation>()> make;
    int documentLength;
    const char *body;
};

} // namespace

// The exact bytes each operation posts: compact JSON, keys sorted at every level, the document
// unchanged, every declared variable present (null without a value), "variables" null for Lists.
TEST(GraphQLOperations, RequestBodiesAreByteExact)
{
    // The expected length is checked apart from the body, so a change in the GraphQL document
    // shows as a length mismatch even when the variables still match. Lists declares no variables
    // and posts `"variables":null`. Photos declares four and posts an object of four nulls
    // instead.
    const Golden cases[] = {
        {"CheckinDevice, every variable", [] { return checkinEverything(); }, 587,
         R"json({"operationName":"CheckinDevice","query":"mutation CheckinDevice($uid: String, $appVer: String, $appBuild: Float, $deviceModel: String, $osName: String, $osVer: String, $lang: String, $prefLang: String, $screens: [String], $distr: Int, $apnsToken: String, $preferences: PreferencesInput) {\n  checkinDevice(\n    uid: $uid\n    appVer: $appVer\n    appBuild: $appBuild\n    deviceModel: $deviceModel\n    osName: $osName\n    osVer: $osVer\n    lang: $lang\n    prefLang: $prefLang\n    screens: $screens\n    distr: $distr\n    apnsToken: $apnsToken\n    preferences: $preferences\n  ) {\n    __typename\n    id\n    token\n    nvAvl\n    rs\n  }\n}","variables":{"apnsToken":null,"appBuild":456,"appVer":"1.0.0","deviceModel":"ThinkPad X1","distr":1,"lang":"en","osName":"Linux","osVer":"6.1.0","prefLang":"de","preferences":{"enableOnMacbookScreenOnly":true,"language":"de","launchAtLogin":false,"localImagesEnabled":true,"localStorage":"/home/u/Pictures/Orvane","makeTheNotchDisappear":false,"randomWallpaper":true,"randomWallpaperFrequency":3600,"randomWallpaperFromMyLibrary":false,"setWallpaperForScreens":true,"showIconInDock":false,"showStickyRandomWallpapers":true,"updateAuto":true},"screens":["0,0,1920,1080","1920,0,1280,800"],"uid":"d41d8cd98f00b204e9800998ecf8427e"}})json"},
        {"UpdateDevice, push token only", [] { return pushTokenUpdate(); }, 585,
         R"json({"operationName":"UpdateDevice","query":"mutation UpdateDevice($uid: String, $appVer: String, $appBuild: Float, $deviceModel: String, $osName: String, $osVer: String, $lang: String, $prefLang: String, $screens: [String], $distr: Int, $apnsToken: String, $preferences: PreferencesInput) {\n  updateDevice(\n    uid: $uid\n    appVer: $appVer\n    appBuild: $appBuild\n    deviceModel: $deviceModel\n    osName: $osName\n    osVer: $osVer\n    lang: $lang\n    prefLang: $prefLang\n    screens: $screens\n    distr: $distr\n    apnsToken: $apnsToken\n    preferences: $preferences\n  ) {\n    __typename\n    id\n    token\n    nvAvl\n    rs\n  }\n}","variables":{"apnsToken":"push-1","appBuild":null,"appVer":null,"deviceModel":null,"distr":null,"lang":null,"osName":null,"osVer":null,"prefLang":null,"preferences":null,"screens":null,"uid":"dev-1"}})json"},
        {"Lists", [] { return std::make_unique<ListsQuery>(); }, 107,
         R"json({"operationName":"Lists","query":"query Lists {\n  lists {\n    __typename\n    id\n    name\n    type\n    link\n    position\n    description\n  }\n}","variables":null})json"},
        {"Photos without variables", [] { return std::make_unique<PhotosQuery>(); }, 439,
         R"json({"operationName":"Photos","query":"query Photos($after: String, $before: String, $listId: ID, $filters: PhotosFiltersInput) {\n  photos(after: $after, before: $before, listId: $listId, filters: $filters) {\n    __typename\n    after\n    before\n    listId\n    entries {\n      __typename\n      id\n      type\n      color\n      blurHash\n      creator\n      urls {\n        __typename\n        thumb\n      }\n      width\n      height\n      link\n      linkable\n      heading\n    }\n  }\n}","variables":{"after":null,"before":null,"filters":null,"listId":null}})json"},
        {"RandomPhotos, count only", [] { return std::make_unique<RandomPhotosQuery>(std::nullopt, 3); }, 327,
         R"json({"operationName":"RandomPhotos","query":"query RandomPhotos($latestIds: [ID], $count: Int, $screens: [String]) {\n  randomPhotos(latestIds: $latestIds, count: $count, screens: $screens) {\n    __typename\n    id\n    type\n    color\n    blurHash\n    creator\n    urls {\n      __typename\n      wp\n      thumb\n    }\n    width\n    height\n    link\n    linkable\n    heading\n  }\n}","variables":{"count":3,"latestIds":null,"screens":null}})json"},
        {"CreateReaction, TRASH", [] { return std::make_unique<CreateReactionMutation>(QStringLiteral("photo-01"), QStringLiteral("TRASH")); }, 259,
         R"json({"operationName":"CreateReaction","query":"mutation CreateReaction($photoId: ID, $type: String, $screens: [String]) {\n  createReaction(photoId: $photoId, type: $type, screens: $screens) {\n    __typename\n    id\n    photoId\n    photoUrl\n    deviceId\n    type\n    insertedAt\n    updatedAt\n    status\n  }\n}","variables":{"photoId":"photo-01","screens":null,"type":"TRASH"}})json"},
        {"UpdateReaction", [] { return std::make_unique<UpdateReactionMutation>(QStringLiteral("r-1"), QStringLiteral("PICK"), QStringLiteral("deleted")); }, 226,
         R"json({"operationName":"UpdateReaction","query":"mutation UpdateReaction($id: ID, $type: String, $status: String) {\n  updateReaction(id: $id, type: $type, status: $status) {\n    __typename\n    id\n    photoId\n    deviceId\n    type\n    insertedAt\n    updatedAt\n    status\n  }\n}","variables":{"id":"r-1","status":"deleted","type":"PICK"}})json"},
    };
    // Each case builds its operation afresh and compares two things: the definition's length and
    // the full body byte for byte.
    for (const Golden &c : cases) {
        const auto operation = c.make();
        EXPECT_EQ(operation->operationDefinition().size(), c.documentLength) << c.label;
        // Comparing with `QByteArray(c.body)` requires the key order, the spacing and the escaped
        // newlines of the document to match exactly.
        EXPECT_EQ(operation->requestBody(), QByteArray(c.body)) << c.label;
    }
}

// Input objects leave out the fields that were not given and send null for those given as none.
TEST(GraphQLOperations, VariablesKeepTheThreeStatesOfInputFields)
{
    // Takes an `InputField<QString>` so each case can pass a value, `std::nullopt` (sent as
    // `null`) or `{}` (left out). Only `preferences.language` is ever set, so the "preferences"
    // object shows just that one key or is empty.
    const auto settingsUpload = [](InputField<QString> language) {
        PreferencesInput prefs;
        prefs.language = std::move(language);
        return UpdateDeviceMutation({.uid = QStringLiteral("dev-1"), .preferences = prefs});
    };
    // Each row gives a label, a function producing a whole request body, and the JSON expected as
    // the value of "variables".
    const struct
    {
        const char *label;
        std::function<QByteArray()> body;
        const char *variables;
    } cases[] = {
        {"first page, no filter given",
         [] { return PhotosQuery({}, {}, QStringLiteral("list-photos"), PhotosFiltersInput{}).requestBody(); },
         R"({"after":null,"before":null,"filters":{},"listId":"list-photos"})"},
        {"only the orientation",
         [] { return PhotosQuery({}, {}, {}, PhotosFiltersInput{.orien = QStringLiteral("po")}).requestBody(); },
         R"({"after":null,"before":null,"filters":{"orien":"po"},"listId":null})"},
        {"orientation, brightness as none",
         [] {
             // `after` is given, while `before` and `listId` are `{}` and become `null`. In the
             // filters, `bri` is explicitly `std::nullopt`, so it appears as `"bri":null`, and
             // every filter field left unset is missing from the object.
             return PhotosQuery(QStringLiteral("after-5"), {}, {},
                                PhotosFiltersInput{.bri = std::nullopt, .orien = QStringLiteral("po")})
                 .requestBody();
         },
         R"({"after":"after-5","before":null,"filters":{"bri":null,"orien":"po"},"listId":null})"},
        {"list with a none element",
         [] { return RandomPhotosQuery(GraphQLStringList{QStringLiteral("a"), std::nullopt}, 2).requestBody(); },
         R"({"count":2,"latestIds":["a",null],"screens":null})"},
        {"settings upload, language given",
         [&] { return settingsUpload(QStringLiteral("en")).requestBody(); },
         R"({"apnsToken":null,"appBuild":null,"appVer":null,"deviceModel":null,"distr":null,"lang":null,"osName":null,"osVer":null,"prefLang":null,"preferences":{"language":"en"},"screens":null,"uid":"dev-1"})"},
        {"settings upload, language as none",
         [&] { return settingsUpload(std::nullopt).requestBody(); },
         R"({"apnsToken":null,"appBuild":null,"appVer":null,"deviceModel":null,"distr":null,"lang":null,"osName":null,"osVer":null,"prefLang":null,"preferences":{"language":null},"screens":null,"uid":"dev-1"})"},
        {"settings upload, no field given",
         [&] { return settingsUpload({}).requestBody(); },
         R"({"apnsToken":null,"appBuild":null,"appVer":null,"deviceModel":null,"distr":null,"lang":null,"osName":null,"osVer":null,"prefLang":null,"preferences":{},"screens":null,"uid":"dev-1"})"},
        {"PICK with screens",
         [] {
             return CreateReactionMutation(QStringLiteral("p"), QStringLiteral("PICK"),
                                           GraphQLStringList{QStringLiteral("0,0,800,600")})
                 .requestBody();
         },
         R"({"photoId":"p","screens":["0,0,800,600"],"type":"PICK"})"},
    };
    // Only the tail of the body is compared, because the golden test already covers the document.
    // Building `,"variables":` + expected + `}` also requires "variables" to be the last key,
    // directly before the final brace. On failure the body is printed from "variables" onward.
    for (const auto &c : cases) {
        const QByteArray body = c.body();
        EXPECT_TRUE(body.endsWith(QByteArray(R"(,"variables":)" + QByteArray(c.variables) + '}')))
            << c.label << "\n" << body.mid(body.indexOf(R"("variables")")).toStdString();
    }
}

// Each default-constructed operation reports whether it is a query or a mutation. The three
// queries and four mutations are checked one by one.
TEST(GraphQLOperations, KindsAndNames)
{
    EXPECT_EQ(ListsQuery().kind(), GraphQLOperation::Kind::Query);
    EXPECT_EQ(PhotosQuery().kind(), GraphQLOperation::Kind::Query);
    EXPECT_EQ(RandomPhotosQuery().kind(), GraphQLOperation::Kind::Query);
    EXPECT_EQ(CheckinDeviceMutation().kind(), GraphQLOperation::Kind::Mutation);
    EXPECT_EQ(UpdateDeviceMutation().kind(), GraphQLOperation::Kind::Mutation);
    EXPECT_EQ(CreateReactionMutation().kind(), GraphQLOperation::Kind::Mutation);
    EXPECT_EQ(UpdateReactionMutation().kind(), GraphQLOperation::Kind::Mutation);
}

// Each result type, from the root down to nested objects, names exactly one possible typename. The
// roots are RootQueryType or RootMutationType, and the nested objects name their schema type.
TEST(GraphQLOperations, EachResultTypeStandsForOneTypename)
{
    using Photos = PhotosQuery::Data;
    using Random = RandomPhotosQuery::Data;
    // `types` binds to the list returned by `possibleTypes()`. `name` doubles as the label in
    // failure messages.
    const struct
    {
        const QStringList &types;
        const char *name;
    } cases[] = {
        {CheckinDeviceMutation::Data::possibleTypes(), "RootMutationType"},
        {UpdateDeviceMutation::Data::possibleTypes(), "RootMutationType"},
        {CreateReactionMutation::Data::possibleTypes(), "RootMutationType"},
        {UpdateReactionMutation::Data::possibleTypes(), "RootMutationType"},
        {ListsQuery::Data::possibleTypes(), "RootQueryType"},
        {Photos::possibleTypes(), "RootQueryType"},
        {Random::possibleTypes(), "RootQueryType"},
        {CheckinDeviceMutation::Data::CheckinDevice::possibleTypes(), "Device"},
        {UpdateDeviceMutation::Data::UpdateDevice::possibleTypes(), "Device"},
        {ListsQuery::Data::List::possibleTypes(), "SimpleList"},
        {Photos::Photo::possibleTypes(), "Photos"},
        {Photos::Photo::Entry::possibleTypes(), "Photo"},
        {Random::RandomPhoto::possibleTypes(), "Photo"},
        {Photos::Photo::Url::possibleTypes(), "PhotoUrls"},
        {Random::Url::possibleTypes(), "PhotoUrls"},
        {CreateReactionMutation::Data::CreateReaction::possibleTypes(), "Reaction"},
        {UpdateReactionMutation::Data::UpdateReaction::possibleTypes(), "Reaction"},
    };
    // The expected value is a one-element list, so a type that named two typenames, or none,
    // fails.
    for (const auto &c : cases)
        EXPECT_EQ(c.types, QStringList{QString::fromLatin1(c.name)}) << c.name;
}

// A result built by the field-taking initializers, and one written field by field, hold what the
// same answer holds once validated (the root's "__typename" besides).
TEST(GraphQLOperations, ResultsBuiltOrWrittenMatchTheirAnswer)
{
    using Photos = PhotosQuery::Data;
    using Random = RandomPhotosQuery::Data;
    using Checkin = CheckinDeviceMutation::Data;
    using Create = CreateReactionMutation::Data;
    using Update = UpdateReactionMutation::Data;
    // `s` turns a Latin-1 literal into the `std::optional<QString>` that the initializers and
    // setters take. `none` is the empty optional used for fields the answer has as null.
    const auto s = [](const char *text) { return std::optional<QString>(QString::fromLatin1(text)); };
    const std::optional<QString> none;
    // `fields` is the selection the answer is validated against. `root` is the typename the
    // assembled result reports at its root, which the answer text lacks. `built` uses the
    // field-taking initializers and `written` uses default construction and setters.
    const struct
    {
        const char *label;
        const GraphQLFields &fields;
        const char *root; // the root's typename
        const char *answer;
        std::function<GraphQLObject()> built, written;
    } cases[] = {
        {"lists", ListsQuery::Data::fields(), "RootQueryType",
         R"({"lists":[{"__typename":"SimpleList","id":"l1","name":"Photos","type":"photos","link":null,"position":2,"description":"d"},null]})",
         [&] {
             using L = ListsQuery::Data::List;
             // The second list element is `std::nullopt`, to match the `null` in the answer's
             // array. The link is `none`, to match `"link":null`.
             return ListsQuery::Data(QList<std::optional<L>>{L(s("l1"), s("Photos"), s("photos"), none, 2, s("d")), std::nullopt});
         },
         [&] {
             ListsQuery::Data::List list;
             list.setId(s("l1"));
             list.setName(s("Photos"));
             list.setType(s("photos"));
             list.setLink(none);
             list.setPosition(2);
             list.setDescription(s("d"));
             ListsQuery::Data data;
             data.setLists(QList<std::optional<ListsQuery::Data::List>>{list, std::nullopt});
             return data;
         }},
        {"a photo page", Photos::fields(), "RootQueryType",
         R"({"photos":{"__typename":"Photos","after":"a5","before":null,"listId":"L","entries":[{"__typename":"Photo","id":"p1","type":"photo","color":"#102030","blurHash":"LK","creator":"Someone","urls":{"__typename":"PhotoUrls","thumb":"t1"},"width":1920,"height":1080,"link":null,"linkable":true,"heading":"h"}]}})",
         [&] {
             // The initializer takes the entry's fields in selection order: id, type, color,
             // blurHash, creator, urls, width, height, link, linkable, heading.
             const Photos::Photo::Entry entry(s("p1"), s("photo"), s("#102030"), s("LK"), s("Someone"), Photos::Photo::Url(s("t1")),
                                              1920, 1080, none, true, s("h"));
             return Photos(Photos::Photo(s("a5"), none, s("L"), QList<std::optional<Photos::Photo::Entry>>{entry}));
         },
         [&] {
             Photos::Photo::Url url;
             url.setThumb(s("t1"));
             Photos::Photo::Entry entry;
             entry.setId(s("p1"));
             entry.setType(s("photo"));
             entry.setColor(s("#102030"));
             entry.setBlurHash(s("LK"));
             entry.setCreator(s("Someone"));
             entry.setUrls(url);
             entry.setWidth(1920);
             entry.setHeight(1080);
             entry.setLink(none);
             entry.setLinkable(true);
             entry.setHeading(s("h"));
             Photos::Photo page;
             page.setAfter(s("a5"));
             page.setBefore(none);
             page.setListId(s("L"));
             page.setEntries(QList<std::optional<Photos::Photo::Entry>>{entry});
             Photos data;
             data.setPhotos(page);
             return data;
         }},
        {"random photos", Random::fields(), "RootQueryType",
         R"({"randomPhotos":[{"__typename":"Photo","id":"r1","type":"random","color":null,"blurHash":null,"creator":null,"urls":{"__typename":"PhotoUrls","wp":"w1","thumb":null},"width":null,"height":null,"link":null,"linkable":null,"heading":null}]})",
         [&] {
             // Only id, type, three empty values for color, blurHash and creator, and the urls are
             // given. The case expects the fields after urls, left out here, to equal the answer's
             // nulls. Likewise the `Url` gets only `wp`, and its missing `thumb` must match
             // `"thumb":null`.
             return Random(QList<std::optional<Random::RandomPhoto>>{
                 Random::RandomPhoto(s("r1"), s("random"), {}, {}, {}, Random::Url(s("w1")))});
         },
         [&] {
             Random::Url url;
             url.setWp(s("w1"));
             url.setThumb(none);
             // The two-argument constructor leaves every other field unset. The comparison holds
             // them equal to the answer's nulls, as in the built case.
             Random::RandomPhoto photo(s("r1"), s("random"));
             photo.setUrls(url);
             Random data;
             data.setRandomPhotos(QList<std::optional<Random::RandomPhoto>>{photo});
             return data;
         }},
        {"check-in", Checkin::fields(), "RootMutationType",
         R"({"checkinDevice":{"__typename":"Device","id":"d1","token":"tok","nvAvl":true,"rs":false}})",
         [&] { return Checkin(Checkin::CheckinDevice(s("d1"), s("tok"), true, false)); },
         [&] {
             Checkin::CheckinDevice device;
             device.setId(s("d1"));
             device.setToken(s("tok"));
             device.setNvAvl(true);
             device.setRs(false);
             Checkin data;
             data.setCheckinDevice(device);
             return data;
         }},
        {"device update", UpdateDeviceMutation::Data::fields(), "RootMutationType",
         R"({"updateDevice":{"__typename":"Device","id":"d1","token":null,"nvAvl":null,"rs":true}})",
         [&] {
             using U = UpdateDeviceMutation::Data;
             // Token and nvAvl are null, one written as `none` and one as `std::nullopt`, and rs
             // is `true`, as in the answer.
             return U(U::UpdateDevice(s("d1"), none, std::nullopt, true));
         },
         [&] {
             UpdateDeviceMutation::Data data;
             data.setUpdateDevice(UpdateDeviceMutation::Data::UpdateDevice(s("d1"), none, std::nullopt, true));
             return data;
         }},
        {"created reaction", Create::fields(), "RootMutationType",
         R"({"createReaction":{"__typename":"Reaction","id":"x1","photoId":"p1","photoUrl":"u1","deviceId":"d1","type":"PICK","insertedAt":"i","updatedAt":"u","status":"active"}})",
         [&] {
             return Create(Create::CreateReaction(s("x1"), s("p1"), s("u1"), s("d1"), s("PICK"), s("i"), s("u"), s("active")));
         },
         [&] {
             Create::CreateReaction reaction;
             reaction.setId(s("x1"));
             reaction.setPhotoId(s("p1"));
             reaction.setPhotoUrl(s("u1"));
             reaction.setDeviceId(s("d1"));
             reaction.setType(s("PICK"));
             reaction.setInsertedAt(s("i"));
             reaction.setUpdatedAt(s("u"));
             reaction.setStatus(s("active"));
             Create data;
             data.setCreateReaction(reaction);
             return data;
         }},
        {"updated reaction", Update::fields(), "RootMutationType",
         R"({"updateReaction":{"__typename":"Reaction","id":"x1","photoId":null,"deviceId":null,"type":"TRASH","insertedAt":null,"updatedAt":null,"status":null}})",
         [&] { return Update(Update::UpdateReaction(s("x1"), none, none, s("TRASH"))); },
         [&] {
             // The written case also sets the typename by hand to the same "Reaction" the answer
             // carries. The built and written maps must therefore agree on it either way.
             Update::UpdateReaction reaction(s("x1"), none, none, s("TRASH"));
             reaction.setTypeName(QStringLiteral("Reaction"));
             Update data;
             data.setUpdateReaction(reaction);
             return data;
         }},
    };
    // `SCOPED_TRACE` adds the label to every failure in the iteration, including those inside the
    // lambdas.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The answer is wrapped as `{"data":...}` and read against the case's field list, just as
        // a server response would be.
        const auto answer = GraphQLResponse::read(QByteArray(R"({"data":)") + c.answer + '}', c.fields);
        // `ASSERT` stops the case when validation rejects the answer and prints the reason.
        // Otherwise `answer.data` would be dereferenced empty.
        ASSERT_TRUE(answer.hasData()) << answer.failure.value_or(QString()).toStdString();
        QVariantMap expected = answer.data->resultMap();
        // The answer text has no root `__typename`, while assembled results carry one. The root's
        // typename is therefore added to the validated map before the comparison.
        expected.insert(QStringLiteral("__typename"), QString::fromLatin1(c.root));
        EXPECT_EQ(c.built().resultMap(), expected);
        EXPECT_EQ(c.written().resultMap(), expected);
    }
}
