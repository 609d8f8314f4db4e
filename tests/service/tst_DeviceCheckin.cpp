/*
 * Tests the device check-in and device update calls against a fixture service, plus the type
 * filtering on both sides of those calls. Each test builds a ServiceTestScope, which starts a
 * fresh fixture, keeps settings in a file of its own and resets Network. A Devices value records
 * every completion, so a test can check that the call ended exactly once and whether it brought a
 * device. Retry tests also install ScopedFakeTime and step the fake scheduler with walkRetries, so
 * pauses are checked exactly, without real waiting. Tests that run several cases build a new scope
 * for each case, so no scripted fault or logged request leaks into the next one.
 */
#include "QtPrinters.h"

#include "CheckinDeviceMutation.h"
#include "Device.h"
#include "Preference.h"
#include "ServiceTestKit.h"
#include "ServiceTestScope.h"
#include "UpdateDeviceMutation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The completions a call received.
struct Devices
{
    // One entry per completion call, in order; a second entry would mean the completion ran twice.
    QList<std::optional<Device>> all;
    Network::DeviceCompletion completion()
    {
        // Captures this, so the Devices must outlive the call until its completion has run; every
        // test keeps it on the stack below the scope.
        return [this](const std::optional<Device> &d) { all.append(d); };
    }
};

// The thirteen settings keys in sorted order, because QJsonObject::keys() and QVariantMap::keys()
// both return sorted keys and are compared with this list directly.
const QStringList preferenceKeys{
    QStringLiteral("enableOnMacbookScreenOnly"), QStringLiteral("language"), QStringLiteral("launchAtLogin"), QStringLiteral("localImagesEnabled"), QStringLiteral("localStorage"),
    QStringLiteral("makeTheNotchDisappear"), QStringLiteral("randomWallpaper"), QStringLiteral("randomWallpaperFrequency"), QStringLiteral("randomWallpaperFromMyLibrary"),
    QStringLiteral("setWallpaperForScreens"), QStringLiteral("showIconInDock"), QStringLiteral("showStickyRandomWallpapers"), QStringLiteral("updateAuto"),
};

// JSON types by name, to compare the variables a request carried.
QString jsonType(const QJsonValue &v)
{
    // A key missing from the variables comes back from QJsonObject::value() as Undefined and falls
    // to the default, so it can never match an expected type name.
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("bool");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    default: return QStringLiteral("undefined");
    }
}

} // namespace

// Fills every input of the check-in from settings and Env, then checks both the device read back
// and the exact variables the first request carried.
TEST(DeviceCheckin, SendsTheTwelveEntriesWithTheirTypes)
{
    ServiceTestScope scope;
    Preferences &prefs = scope.preferences();
    prefs.setDeviceId(QStringLiteral("dev-7"));
    prefs.setCurrentLanguage(QStringLiteral("de"));
    prefs.setIsEnableOnMacBookScreenOnly(true);
    prefs.setRandomWallpaperFrequency(3);
    Env *env = Env::shared();
    env->appVersion = QStringLiteral("1.2.3");
    // Replaces the 123 that ServiceTestScope set, so the 456 checked below comes from this test.
    env->appBuildNumber = 456;
    env->deviceModel = QStringLiteral("ThinkPad");
    env->osVer = QStringLiteral("6.1.0");
    env->distr = 1;
    env->screens = {QStringLiteral("0,0,1920,1080"), QStringLiteral("1920,0,1280,800")};

    Devices devices;
    Network::checkinDevice(0, devices.completion());
    ASSERT_TRUE(waitUntil([&] { return devices.all.size() == 1; }));
    ASSERT_TRUE(devices.all.at(0));
    // The expected values carry the uid "dev-7", which shows that the answer was built for the uid
    // this request sent.
    EXPECT_EQ(devices.all.at(0)->token, QStringLiteral("token-dev-7"));
    EXPECT_EQ(devices.all.at(0)->id, QStringLiteral("device-dev-7"));
    EXPECT_EQ(devices.all.at(0)->nvAvl, false);

    // Only one CheckinDevice request is expected here, since the fixture answers without a fault.
    const QJsonObject v = scope.service.requests(QStringLiteral("CheckinDevice")).at(0).variables();
    const QMap<QString, QString> types{
        {QStringLiteral("uid"), QStringLiteral("string")},    {QStringLiteral("appVer"), QStringLiteral("string")}, {QStringLiteral("appBuild"), QStringLiteral("number")}, {QStringLiteral("deviceModel"), QStringLiteral("string")},
        {QStringLiteral("osName"), QStringLiteral("string")}, {QStringLiteral("osVer"), QStringLiteral("string")},  {QStringLiteral("lang"), QStringLiteral("string")},     {QStringLiteral("prefLang"), QStringLiteral("string")},
        {QStringLiteral("screens"), QStringLiteral("array")}, {QStringLiteral("distr"), QStringLiteral("number")},  {QStringLiteral("apnsToken"), QStringLiteral("null")},  {QStringLiteral("preferences"), QStringLiteral("object")},
    };
    // Both sides are sorted key lists, so this checks that exactly these twelve names went out,
    // with none extra and none missing, before each type is checked.
    EXPECT_EQ(v.keys(), QStringList(types.keys()));
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        EXPECT_EQ(jsonType(v.value(it.key())), it.value()) << it.key().toStdString();
    EXPECT_EQ(v.value(QStringLiteral("uid")), QStringLiteral("dev-7"));
    EXPECT_EQ(v.value(QStringLiteral("appVer")), QStringLiteral("1.2.3"));
    EXPECT_EQ(v.value(QStringLiteral("appBuild")).toDouble(), 456.0);
    EXPECT_EQ(v.value(QStringLiteral("osName")), QStringLiteral("Linux"));
    EXPECT_EQ(v.value(QStringLiteral("prefLang")), QStringLiteral("de"));
    // The test sets no value for lang, so only its presence as a non-empty text is checked.
    EXPECT_FALSE(v.value(QStringLiteral("lang")).toString().isEmpty());
    EXPECT_EQ(v.value(QStringLiteral("screens")).toArray(), QJsonArray({QStringLiteral("0,0,1920,1080"), QStringLiteral("1920,0,1280,800")}));
    EXPECT_EQ(v.value(QStringLiteral("distr")).toInteger(), 1);

    const QJsonObject p = v.value(QStringLiteral("preferences")).toObject();
    EXPECT_EQ(p.keys(), preferenceKeys);
    EXPECT_EQ(p.value(QStringLiteral("enableOnMacbookScreenOnly")), true);
    EXPECT_EQ(p.value(QStringLiteral("language")), QStringLiteral("de"));
    EXPECT_EQ(p.value(QStringLiteral("randomWallpaperFrequency")).toInteger(), 3);
    EXPECT_EQ(p.value(QStringLiteral("localStorage")), QJsonValue::Null); // no picture folder stored here
}

// At most three attempts: the second at once, the third 0.5 s after the second failure. Each
// attempt is sent anew and the completion runs once.
TEST(DeviceCheckin, RetriesTwiceThenGivesUp)
{
    // failures is how many answers the fixture turns into HTTP 500, requests is the expected
    // attempt count, pauses are the expected retry waits, and device says whether the completion
    // gets one. With 2 failures, the first attempt fails, the retry leaves after 0 ms and fails,
    // then after 500 ms the third attempt succeeds: 3 requests and a device. With 5 failures the
    // chain still stops after 3 requests and gives no device.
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
        // Sets up the fake scheduler, so the pauses can be read and stepped by walkRetries instead
        // of being waited for.
        ScopedFakeTime time;
        NetLogCapture log;
        if (c.failures > 0)
            scope.service.script(QStringLiteral("CheckinDevice"), FixtureFault::httpStatus(500), c.failures);
        Devices devices;
        Network::checkinDevice(0, devices.completion());
        walkRetries(time.scheduler(), scope.service, QStringLiteral("CheckinDevice"), c.pauses, [&] { return !devices.all.isEmpty(); });
        // Runs far past the last pause and drains events, so any extra attempt or second
        // completion would show up in the counts below.
        time.scheduler().advance(10'000);
        QCoreApplication::processEvents();

        EXPECT_EQ(devices.all.size(), 1) << c.failures;
        EXPECT_EQ(devices.all.value(0).has_value(), c.device) << c.failures;
        EXPECT_EQ(scope.service.requests(QStringLiteral("CheckinDevice")).size(), c.requests) << c.failures;
        EXPECT_EQ(retryDelays(time.scheduler()), c.pauses) << c.failures;
        QStringList expectedLines;
        // One "retry: n" line per failed attempt, counted from 0. It is capped at three because no
        // more than three attempts are made, so 5 failures still log only three lines.
        for (int i = 0; i < std::min(c.failures, 3); ++i)
            expectedLines << QStringLiteral("retry: %1").arg(i);
        EXPECT_EQ(NetLogCapture::starting(QStringLiteral("retry: ")), expectedLines) << c.failures;
    }
}

// Answers that hold data end at once, with or without a device; so do answers to the update
// mutation, which never retries.
TEST(DeviceCheckin, AnswersWithoutDeviceAndUpdatesEndAtOnce)
{
    // Token and Upload both use the UpdateDevice operation, so a scripted fault on it reaches
    // either call.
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
        {"token, GraphQL error", Token, FixtureFault::graphQLErrors(QStringLiteral("no")), false},
        {"token, null device", Token, FixtureFault::nullRoot(), false},
        {"upload, answered", Upload, std::nullopt, true},
        {"upload, malformed JSON", Upload, FixtureFault::malformedJson(), false},
        {"upload, null device", Upload, FixtureFault::nullRoot(), false},
    };
    for (const auto &c : cases) {
        ServiceTestScope scope;
        ScopedFakeTime time;
        // The operation name picks both where the fault is scripted and which requests are
        // counted.
        const QString operation = c.op == Checkin ? QStringLiteral("CheckinDevice") : QStringLiteral("UpdateDevice");
        if (c.fault)
            scope.service.script(operation, *c.fault);
        Devices devices;
        if (c.op == Checkin)
            Network::checkinDevice(0, devices.completion());
        else if (c.op == Token)
            Network::updateDeviceToken(QStringLiteral("push-1"), devices.completion());
        else
            Network::uploadPreferences(Preference().toDictionary(), devices.completion());
        ASSERT_TRUE(waitUntil([&] { return !devices.all.isEmpty(); })) << c.label;
        time.scheduler().advance(10'000);
        QCoreApplication::processEvents();
        EXPECT_EQ(devices.all.size(), 1) << c.label;
        EXPECT_EQ(devices.all.at(0).has_value(), c.device) << c.label;
        EXPECT_EQ(scope.service.requests(operation).size(), 1) << c.label;
        // No pause is scheduled in any case. A failed update or a null check-in device ends at
        // once, with exactly one request.
        EXPECT_EQ(retryDelays(time.scheduler()), QList<qint64>()) << c.label;
    }
}

// Each update request still carries all twelve variables. Only the uid and the one value being
// updated are non-null.
TEST(DeviceCheckin, UpdatesCarryOnlyTheirTwoVariables)
{
    ServiceTestScope scope;
    scope.preferences().setDeviceId(QStringLiteral("dev-2"));
    scope.preferences().setIsEnableOnMacBookScreenOnly(true);
    Devices devices;
    Network::updateDeviceToken(QStringLiteral("push-9"), devices.completion());
    Network::uploadPreferences(Preference(scope.preferences()).toDictionary(), devices.completion());
    // Both calls are started before waiting, so this waits for both completions together.
    ASSERT_TRUE(waitUntil([&] { return devices.all.size() == 2; }));

    const auto requests = scope.service.requests(QStringLiteral("UpdateDevice"));
    ASSERT_EQ(requests.size(), 2);
    // Lists the names of non-null variables. QJsonObject iterates in key order, which is why
    // "apnsToken" comes before "uid".
    auto given = [](const QJsonObject &v) {
        QStringList out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!it->isNull())
                out << it.key();
        }
        return out;
    };
    EXPECT_EQ(requests.at(0).variables().size(), 12);
    EXPECT_EQ(given(requests.at(0).variables()), QStringList({QStringLiteral("apnsToken"), QStringLiteral("uid")}));
    EXPECT_EQ(requests.at(0).variables().value(QStringLiteral("apnsToken")), QStringLiteral("push-9"));
    // Takes the second request to be the preferences upload, which relies on the fixture recording
    // requests in the order they were sent.
    EXPECT_EQ(given(requests.at(1).variables()), QStringList({QStringLiteral("preferences"), QStringLiteral("uid")}));
    const QJsonObject p = requests.at(1).variables().value(QStringLiteral("preferences")).toObject();
    EXPECT_EQ(p.keys(), preferenceKeys);
    EXPECT_EQ(p.value(QStringLiteral("enableOnMacbookScreenOnly")), true);
}

// A variable is taken only when its entry holds exactly the expected type.
TEST(DeviceCheckin, MutationTakesOnlyEntriesOfTheExpectedType)
{
    // device is the input map, and sent is what must come out non-null. In "build as a whole
    // number", appBuild as qint64 is dropped while distr as qint64 is kept; in "distr as a
    // double", appBuild 5.5 is kept and distr 2.0 is dropped. So appBuild takes only a double and
    // distr only a whole number. A null inside screens is kept as null, but a number there drops
    // the whole list.
    const struct
    {
        const char *label;
        QVariantMap device;
        QJsonObject sent; // the variables that are not null
    } cases[] = {
        {"empty", {}, {}},
        {"texts", {{QStringLiteral("uid"), QStringLiteral("u")}, {QStringLiteral("lang"), QStringLiteral("en")}, {QStringLiteral("osName"), QVariant()}}, {{QStringLiteral("uid"), QStringLiteral("u")}, {QStringLiteral("lang"), QStringLiteral("en")}}},
        {"build as a whole number", {{QStringLiteral("appBuild"), qint64(5)}, {QStringLiteral("distr"), qint64(2)}}, {{QStringLiteral("distr"), 2}}},
        {"distr as a double", {{QStringLiteral("appBuild"), 5.5}, {QStringLiteral("distr"), 2.0}}, {{QStringLiteral("appBuild"), 5.5}}},
        {"uid as a number", {{QStringLiteral("uid"), 7}, {QStringLiteral("apnsToken"), true}}, {}},
        {"screens as texts", {{QStringLiteral("screens"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}}, {{QStringLiteral("screens"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}}},
        {"screens with a gap", {{QStringLiteral("screens"), QVariantList{QStringLiteral("a"), QVariant()}}},
         {{QStringLiteral("screens"), QJsonArray{QStringLiteral("a"), QJsonValue::Null}}}},
        {"screens with a number", {{QStringLiteral("screens"), QVariantList{QStringLiteral("a"), 3}}}, {}},
        {"preferences as text", {{QStringLiteral("preferences"), QStringLiteral("all")}}, {}},
    };
    for (const auto &c : cases) {
        const QJsonObject v = *Network::makeDeviceMutation<CheckinDeviceMutation>(c.device).variables();
        // The count stays twelve in every case, including "empty": a rejected or missing entry
        // becomes null rather than being left out.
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
    // updateAuto as text and localStorage as a number are mistyped. launchAtLogin and
    // enableOnMacbookScreenOnly are missing. All four must come out as null.
    const QVariantMap preferences{{QStringLiteral("language"), QStringLiteral("fr")}, {QStringLiteral("randomWallpaperFrequency"), qint64(4)},
                                  {QStringLiteral("updateAuto"), QStringLiteral("yes")}, {QStringLiteral("localStorage"), 3}};
    const QJsonObject p = Network::makeDeviceMutation<UpdateDeviceMutation>({{QStringLiteral("preferences"), preferences}})
                              .variables()
                              ->value(QStringLiteral("preferences"))
                              .toObject();
    EXPECT_EQ(p.keys(), preferenceKeys);
    EXPECT_EQ(p.value(QStringLiteral("language")), QStringLiteral("fr"));
    EXPECT_EQ(p.value(QStringLiteral("randomWallpaperFrequency")).toInteger(), 4);
    for (const char *key : {"updateAuto", "localStorage", "launchAtLogin", "enableOnMacbookScreenOnly"})
        EXPECT_EQ(p.value(QLatin1String(key)), QJsonValue::Null) << key;
}

TEST(DeviceCheckin, PreferenceSnapshots)
{
    // A default Preference holds all thirteen keys with invalid QVariants, which the mutation
    // turns into nulls.
    const QVariantMap empty = Preference().toDictionary();
    EXPECT_EQ(empty.keys(), preferenceKeys);
    for (const QVariant &v : empty)
        EXPECT_FALSE(v.isValid());

    ServiceTestScope scope;
    Preferences &prefs = scope.preferences();
    const QVariantMap before = Preference(prefs).toDictionary();
    // Two snapshots of unchanged settings compare equal, so the flip below is the only cause of
    // the difference checked next.
    EXPECT_EQ(Preference(prefs).toDictionary(), before);
    prefs.setIsEnableOnMacBookScreenOnly(!prefs.isEnableOnMacBookScreenOnly());
    const QVariantMap after = Preference(prefs).toDictionary();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.value(QStringLiteral("enableOnMacbookScreenOnly")), QVariant(prefs.isEnableOnMacBookScreenOnly()));
    // The frequency is stored as qint64 because the preferences input takes a whole number only in
    // that type, as the qint64(4) in PreferencesInputHasAllThirteenFields shows.
    EXPECT_EQ(after.value(QStringLiteral("randomWallpaperFrequency")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(after.value(QStringLiteral("language")).typeId(), QMetaType::QString);
}

// A check-in answer with one member of another type, or without one, fails as a malformed answer:
// retried twice, then no device. The same member null reads as none and takes no retry.
TEST(DeviceCheckin, AnOddMemberFailsTheWholeAnswer)
{
    // value is written into the answer at data.checkinDevice.<member>. A member of the wrong type,
    // a missing rs, or a null __typename must fail like a malformed answer, with three attempts
    // and no device. A null rs alone is accepted.
    const struct
    {
        const char *member;
        QJsonValue value; // undefined: the member is left out
        bool fails;
    } cases[] = {
        {"nvAvl", QStringLiteral("yes"), true},
        {"rs", QJsonArray{true}, true},
        {"id", true, true},
        {"rs", QJsonValue::Undefined, true},
        {"__typename", QJsonValue::Null, true},
        {"rs", QJsonValue::Null, false},
    };
    for (const auto &c : cases) {
        // The value is wrapped in an array because QJsonDocument holds only an array or an object,
        // not a bare value.
        SCOPED_TRACE(std::string(c.member) + " " + QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        ServiceTestScope scope;
        ScopedFakeTime time;
        const QString path = QStringLiteral("data.checkinDevice.") + QLatin1String(c.member);
        scope.service.script(QStringLiteral("CheckinDevice"), c.value.isUndefined() ? FixtureFault::removeField(path) : FixtureFault::setField(path, c.value));
        Devices devices;
        Network::checkinDevice(0, devices.completion());
        // A failing case must show the usual retry chain, 0 ms then 500 ms, while an accepted one
        // must schedule no pause at all.
        walkRetries(time.scheduler(), scope.service, QStringLiteral("CheckinDevice"), c.fails ? QList<qint64>{0, 500} : QList<qint64>{},
                    [&] { return !devices.all.isEmpty(); });
        time.scheduler().advance(10'000);
        QCoreApplication::processEvents();
        ASSERT_EQ(devices.all.size(), 1);
        EXPECT_EQ(scope.service.requests(QStringLiteral("CheckinDevice")).size(), c.fails ? 3 : 1);
        if (c.fails) {
            EXPECT_FALSE(devices.all.at(0).has_value()) << "no partial device";
        } else {
            ASSERT_TRUE(devices.all.at(0));
            // The accepted answer still fills the other members: a non-empty token, no rs, and
            // nvAvl false.
            EXPECT_FALSE(devices.all.at(0)->token.value_or(QString()).isEmpty());
            EXPECT_EQ(devices.all.at(0)->rs, std::nullopt);
            EXPECT_EQ(devices.all.at(0)->nvAvl, false);
        }
    }
}

// Unlike an answer through the mutation, a Device built from a map does not fail as a whole. Each
// member of the wrong type becomes nullopt on its own.
TEST(DeviceCheckin, DeviceReadsOnlyMembersOfTheirType)
{
    const struct
    {
        const char *label;
        QVariantMap answer;
        std::optional<QString> id, token;
        // Expected members after reading. In "nvAvl as text", only nvAvl is lost. In "nulls and
        // numbers", token 5 and rs 1 are both rejected, since they are not a text and a bool.
        std::optional<bool> nvAvl, rs;
    } cases[] = {
        {"all", {{QStringLiteral("id"), QStringLiteral("d")}, {QStringLiteral("token"), QStringLiteral("t")}, {QStringLiteral("nvAvl"), true}, {QStringLiteral("rs"), false}}, QStringLiteral("d"), QStringLiteral("t"), true, false},
        {"nvAvl as text", {{QStringLiteral("id"), QStringLiteral("d")}, {QStringLiteral("token"), QStringLiteral("t")}, {QStringLiteral("nvAvl"), QStringLiteral("yes")}, {QStringLiteral("rs"), true}}, QStringLiteral("d"), QStringLiteral("t"), std::nullopt, true},
        {"nulls and numbers", {{QStringLiteral("id"), QVariant()}, {QStringLiteral("token"), 5}, {QStringLiteral("rs"), 1}}, std::nullopt, std::nullopt, std::nullopt,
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
