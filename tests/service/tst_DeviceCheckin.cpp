#include "QtPrinters.h"

#include "CheckinDeviceMutation.h"
#include "Device.h"
#include "Preference.h"
#include "ServiceTestKit.h"
#include "ServiceTestScope.h"
#include "UpdateDeviceMutation.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// The completions a call received.
struct Devices
{
    QList<std::optional<Device>> all;
    Network::DeviceCompletion completion()
    {
        return [this](const std::optional<Device> &d) { all.append(d); };
    }
};

const QStringList preferenceKeys{
    "enableOnMacbookScreenOnly", "language", "launchAtLogin", "localImagesEnabled", "localStorage",
    "makeTheNotchDisappear", "randomWallpaper", "randomWallpaperFrequency", "randomWallpaperFromMyLibrary",
    "setWallpaperForScreens", "showIconInDock", "showStickyRandomWallpapers", "updateAuto",
};

// JSON types by name, to compare the variables a request carried.
QString jsonType(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "bool";
    case QJsonValue::Double: return "number";
    case QJsonValue::String: return "string";
    case QJsonValue::Array: return "array";
    case QJsonValue::Object: return "object";
    default: return "undefined";
    }
}

} // namespace

TEST(DeviceCheckin, SendsTheTwelveEntriesWithTheirTypes)
{
    ServiceTestScope scope;
    Preferences &prefs = scope.preferences();
    prefs.setDeviceId("dev-7");
    prefs.setCurrentLanguage("de");
    prefs.setIsEnableOnMacBookScreenOnly(true);
    prefs.setRandomWallpaperFrequency(3);
    Env *env = Env::shared();
    env->appVersion = "1.2.3";
    env->appBuildNumber = 456;
    env->deviceModel = "ThinkPad";
    env->osVer = "6.1.0";
    env->distr = 1;
    env->screens = {"0,0,1920,1080", "1920,0,1280,800"};

    Devices devices;
    Network::checkinDevice(0, devices.completion());
    ASSERT_TRUE(waitUntil([&] { return devices.all.size() == 1; }));
    ASSERT_TRUE(devices.all.at(0));
    EXPECT_EQ(devices.all.at(0)->token, "token-dev-7");
    EXPECT_EQ(devices.all.at(0)->id, "device-dev-7");
    EXPECT_EQ(devices.all.at(0)->nvAvl, false);

    const QJsonObject v = scope.service.requests("CheckinDevice").at(0).variables();
    const QMap<QString, QString> types{
        {"uid", "string"},    {"appVer", "string"}, {"appBuild", "number"}, {"deviceModel", "string"},
        {"osName", "string"}, {"osVer", "string"},  {"lang", "string"},     {"prefLang", "string"},
        {"screens", "array"}, {"distr", "number"},  {"apnsToken", "null"},  {"preferences", "object"},
    };
    EXPECT_EQ(v.keys(), QStringList(types.keys()));
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        EXPECT_EQ(jsonType(v.value(it.key())), it.value()) << it.key().toStdString();
    EXPECT_EQ(v.value("uid"), "dev-7");
    EXPECT_EQ(v.value("appVer"), "1.2.3");
    EXPECT_EQ(v.value("appBuild").toDouble(), 456.0);
    EXPECT_EQ(v.value("osName"), "Linux");
    EXPECT_EQ(v.value("prefLang"), "de");
    EXPECT_FALSE(v.value("lang").toString().isEmpty());
    EXPECT_EQ(v.value("screens").toArray(), QJsonArray({"0,0,1920,1080", "1920,0,1280,800"}));
    EXPECT_EQ(v.value("distr").toInteger(), 1);

    const QJsonObject p = v.value("preferences").toObject();
    EXPECT_EQ(p.keys(), preferenceKeys);
    EXPECT_EQ(p.value("enableOnMacbookScreenOnly"), true);
    EXPECT_EQ(p.value("language"), "de");
    EXPECT_EQ(p.value("randomWallpaperFrequency").toInteger(), 3);
    EXPECT_EQ(p.value("localStorage"), QJsonValue::Null); // no picture folder stored here
}

// At most three attempts: the second at once, the third 0.5 s after the second failure. Each
// attempt is sent anew and the completion runs once.
TEST(DeviceCheckin, RetriesTwiceThenGivesUp)
{
    const struct
    {
        int failures;
        int requests;
        QList<qint64> pauses;
        bool device;
    } cases[] = {
        {0, 1, {}, true},
        {1, 2, {0}, true},
        {2, 3, {0, 500}, true},
        {3, 3, {0, 500}, false},
        {5, 3, {0, 500}, false},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        ScopedFakeTime time;
        NetLogCapture log;
        if (c.failures > 0)
            scope.service.script("CheckinDevice", FixtureFault::httpStatus(500), c.failures);
        Devices devices;
        Network::checkinDevice(0, devices.completion());
        walkRetries(time.scheduler(), scope.service, "CheckinDevice", c.pauses, [&] { return !devices.all.isEmpty(); });
        time.scheduler().advance(10'000);
        QCoreApplication::processEvents();

        EXPECT_EQ(devices.all.size(), 1) << c.failures;
        EXPECT_EQ(devices.all.value(0).has_value(), c.device) << c.failures;
        EXPECT_EQ(scope.service.requests("CheckinDevice").size(), c.requests) << c.failures;
        EXPECT_EQ(retryDelays(time.scheduler()), c.pauses) << c.failures;
        QStringList expectedLines;
        for (int i = 0; i < std::min(c.failures, 3); ++i)
            expectedLines << QStringLiteral("retry: %1").arg(i);
        EXPECT_EQ(NetLogCapture::starting("retry: "), expectedLines) << c.failures;
    }
}

// Answers that hold data end at once, with or without a device; so do answers to the update
// mutation, which never retries.
TEST(DeviceCheckin, AnswersWithoutDeviceAndUpdatesEndAtOnce)
{
    enum Op { Checkin, Token, Upload };
    const struct
    {
        const char *label;
        Op op;
        std::optional<FixtureFault> fault;
        bool device;
    } cases[] = {
        {"check-in, null device", Checkin, FixtureFault::nullRoot(), false},
        {"token, answered", Token, std::nullopt, true},
        {"token, HTTP 500", Token, FixtureFault::httpStatus(500), false},
        {"token, GraphQL error", Token, FixtureFault::graphQLErrors("no"), false},
        {"token, null device", Token, FixtureFault::nullRoot(), false},
        {"upload, answered", Upload, std::nullopt, true},
        {"upload, malformed JSON", Upload, FixtureFault::malformedJson(), false},
        {"upload, null device", Upload, FixtureFault::nullRoot(), false},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        ScopedFakeTime time;
        const QString operation = c.op == Checkin ? "CheckinDevice" : "UpdateDevice";
        if (c.fault)
            scope.service.script(operation, *c.fault);
        Devices devices;
        if (c.op == Checkin)
            Network::checkinDevice(0, devices.completion());
        else if (c.op == Token)
            Network::updateDeviceToken("push-1", devices.completion());
        else
            Network::uploadPreferences(Preference().toDictionary(), devices.completion());
        ASSERT_TRUE(waitUntil([&] { return !devices.all.isEmpty(); })) << c.label;
        time.scheduler().advance(10'000);
        QCoreApplication::processEvents();
        EXPECT_EQ(devices.all.size(), 1) << c.label;
        EXPECT_EQ(devices.all.at(0).has_value(), c.device) << c.label;
        EXPECT_EQ(scope.service.requests(operation).size(), 1) << c.label;
        EXPECT_EQ(retryDelays(time.scheduler()), QList<qint64>()) << c.label;
    }
}

TEST(DeviceCheckin, UpdatesCarryOnlyTheirTwoVariables)
{
    ServiceTestScope scope;
    scope.preferences().setDeviceId("dev-2");
    scope.preferences().setIsEnableOnMacBookScreenOnly(true);
    Devices devices;
    Network::updateDeviceToken("push-9", devices.completion());
    Network::uploadPreferences(Preference(scope.preferences()).toDictionary(), devices.completion());
    ASSERT_TRUE(waitUntil([&] { return devices.all.size() == 2; }));

    const auto requests = scope.service.requests("UpdateDevice");
    ASSERT_EQ(requests.size(), 2);
    auto given = [](const QJsonObject &v) {
        QStringList out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!it->isNull())
                out << it.key();
        }
        return out;
    };
    EXPECT_EQ(requests.at(0).variables().size(), 12);
    EXPECT_EQ(given(requests.at(0).variables()), QStringList({"apnsToken", "uid"}));
    EXPECT_EQ(requests.at(0).variables().value("apnsToken"), "push-9");
    EXPECT_EQ(given(requests.at(1).variables()), QStringList({"preferences", "uid"}));
    const QJsonObject p = requests.at(1).variables().value("preferences").toObject();
    EXPECT_EQ(p.keys(), preferenceKeys);
    EXPECT_EQ(p.value("enableOnMacbookScreenOnly"), true);
}

// A variable is taken only when its entry holds exactly the expected type.
TEST(DeviceCheckin, MutationTakesOnlyEntriesOfTheExpectedType)
{
    const struct
    {
        const char *label;
        QVariantMap device;
        QJsonObject sent; // the variables that are not null
    } cases[] = {
        {"empty", {}, {}},
        {"texts", {{"uid", "u"}, {"lang", "en"}, {"osName", QVariant()}}, {{"uid", "u"}, {"lang", "en"}}},
        {"build as a whole number", {{"appBuild", qint64(5)}, {"distr", qint64(2)}}, {{"distr", 2}}},
        {"distr as a double", {{"appBuild", 5.5}, {"distr", 2.0}}, {{"appBuild", 5.5}}},
        {"uid as a number", {{"uid", 7}, {"apnsToken", true}}, {}},
        {"screens as texts", {{"screens", QStringList{"a", "b"}}}, {{"screens", QJsonArray{"a", "b"}}}},
        {"screens with a gap", {{"screens", QVariantList{"a", QVariant()}}},
         {{"screens", QJsonArray{"a", QJsonValue::Null}}}},
        {"screens with a number", {{"screens", QVariantList{"a", 3}}}, {}},
        {"preferences as text", {{"preferences", "all"}}, {}},
    };
    for (const auto &c : cases) {
        const QJsonObject v = *Network::makeDeviceMutation<CheckinDeviceMutation>(c.device).variables();
        EXPECT_EQ(v.size(), 12) << c.label;
        QJsonObject sent;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!it->isNull())
                sent.insert(it.key(), *it);
        }
        EXPECT_EQ(sent, c.sent) << c.label;
    }
}

// Every settings field goes out: a missing or mistyped one as null, never left out.
TEST(DeviceCheckin, PreferencesInputHasAllThirteenFields)
{
    const QVariantMap preferences{{"language", "fr"}, {"randomWallpaperFrequency", qint64(4)},
                                  {"updateAuto", "yes"}, {"localStorage", 3}};
    const QJsonObject p = Network::makeDeviceMutation<UpdateDeviceMutation>({{"preferences", preferences}})
                              .variables()
                              ->value("preferences")
                              .toObject();
    EXPECT_EQ(p.keys(), preferenceKeys);
    EXPECT_EQ(p.value("language"), "fr");
    EXPECT_EQ(p.value("randomWallpaperFrequency").toInteger(), 4);
    for (const char *key : {"updateAuto", "localStorage", "launchAtLogin", "enableOnMacbookScreenOnly"})
        EXPECT_EQ(p.value(key), QJsonValue::Null) << key;
}

TEST(DeviceCheckin, PreferenceSnapshots)
{
    const QVariantMap empty = Preference().toDictionary();
    EXPECT_EQ(empty.keys(), preferenceKeys);
    for (const QVariant &v : empty)
        EXPECT_FALSE(v.isValid());

    ServiceTestScope scope;
    Preferences &prefs = scope.preferences();
    const QVariantMap before = Preference(prefs).toDictionary();
    EXPECT_EQ(Preference(prefs).toDictionary(), before);
    prefs.setIsEnableOnMacBookScreenOnly(!prefs.isEnableOnMacBookScreenOnly());
    const QVariantMap after = Preference(prefs).toDictionary();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.value("enableOnMacbookScreenOnly"), QVariant(prefs.isEnableOnMacBookScreenOnly()));
    EXPECT_EQ(after.value("randomWallpaperFrequency").typeId(), QMetaType::LongLong);
    EXPECT_EQ(after.value("language").typeId(), QMetaType::QString);
}

// A check-in answer with one member of another type keeps the rest: the token is taken, the odd
// member is absent, and nothing is retried.
TEST(DeviceCheckin, AnOddMemberOfTheAnswerCostsOnlyItself)
{
    const struct
    {
        const char *member;
        QJsonValue value;
        std::optional<bool> nvAvl, rs;
    } cases[] = {
        {"nvAvl", "yes", std::nullopt, false},
        {"rs", QJsonArray{true}, false, std::nullopt},
        {"id", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.member);
        ServiceTestScope scope;
        ScopedFakeTime time;
        scope.service.script("CheckinDevice", FixtureFault::setField(QStringLiteral("data.checkinDevice.") + c.member, c.value));
        Devices devices;
        Network::checkinDevice(0, devices.completion());
        ASSERT_TRUE(waitUntil([&] { return !devices.all.isEmpty(); }));
        time.scheduler().advance(10'000);
        QCoreApplication::processEvents();
        ASSERT_EQ(devices.all.size(), 1);
        ASSERT_TRUE(devices.all.at(0));
        EXPECT_FALSE(devices.all.at(0)->token.value_or(QString()).isEmpty());
        EXPECT_EQ(devices.all.at(0)->nvAvl, c.nvAvl);
        EXPECT_EQ(devices.all.at(0)->rs, c.rs);
        EXPECT_EQ(scope.service.requests("CheckinDevice").size(), 1);
    }
}

TEST(DeviceCheckin, DeviceReadsOnlyMembersOfTheirType)
{
    const struct
    {
        const char *label;
        QVariantMap answer;
        std::optional<QString> id, token;
        std::optional<bool> nvAvl, rs;
    } cases[] = {
        {"all", {{"id", "d"}, {"token", "t"}, {"nvAvl", true}, {"rs", false}}, "d", "t", true, false},
        {"nvAvl as text", {{"id", "d"}, {"token", "t"}, {"nvAvl", "yes"}, {"rs", true}}, "d", "t", std::nullopt, true},
        {"nulls and numbers", {{"id", QVariant()}, {"token", 5}, {"rs", 1}}, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const auto &c : cases) {
        const Device d(c.answer);
        EXPECT_EQ(d.id, c.id) << c.label;
        EXPECT_EQ(d.token, c.token) << c.label;
        EXPECT_EQ(d.nvAvl, c.nvAvl) << c.label;
        EXPECT_EQ(d.rs, c.rs) << c.label;
    }
}
