#include "QtPrinters.h"

#include "../service/ServiceTestScope.h"
#include "AppManager.h"
#include "AppNotificationCenter.h"
#include "DefaultShellServices.h"
#include "Preference.h"
#include "RecordingUpdateController.h"
#include "ShellTestScope.h"
#include "TestUtil.h"
#include "UpdaterManager.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QQmlComponent>
#include <gtest/gtest.h>

namespace {

constexpr qint64 t0 = 1'700'000'000; // the fake clock's start, in seconds

// The housekeeping against the fixture service, in fake time, with a recording update controller
// and an application delegate over recording services (launched only when a test needs it).
struct Housekeeping
{
    Housekeeping()
        : controller(new RecordingUpdateController)
        , updater(std::unique_ptr<UpdateController>(controller))
        , manager(&updater)
    {
        Shared<UpdaterManager>::replace(&updater);
    }
    ~Housekeeping()
    {
        Shared<AppManager>::reset();
        Shared<UpdaterManager>::reset();
    }

    Preferences &prefs() { return *shell.prefs; }
    FakeClock &clock() { return shell.time.clock(); }
    FakeScheduler &scheduler() { return shell.time.scheduler(); }
    void at(qint64 seconds) { clock().setNow(t0 + seconds); }

    // Runs one housekeeping step and waits for the replies to what it sent.
    void refresh()
    {
        manager.refresh();
        settle();
    }
    // Waits for every reply that the fixture does not hold back.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return Network::shared()->client()->pendingCount() == service.service.heldCount(); }));
    }
    int sent(const char *operation) const { return int(service.service.requests(operation).size()); }
    QJsonObject lastUpload() const
    {
        const auto uploads = service.service.requests("UpdateDevice");
        return uploads.isEmpty() ? QJsonObject() : uploads.constLast().variables().value("preferences").toObject();
    }
    AppDelegate &launchInactiveSince(qint64 seconds)
    {
        AppDelegate &delegate = shell.launch();
        delegate.applicationStateChanged(Qt::ApplicationActive);
        at(seconds);
        delegate.applicationStateChanged(Qt::ApplicationInactive);
        return delegate;
    }
    // Plays the update controller staging a downloaded update during a silent check.
    void stageUpdate()
    {
        controller->owner()->willInstallUpdateOnQuit(AppcastItem{}, [this] { ++installs; });
    }
    QString tokenCookie(const QString &host) const
    {
        const QUrl url(QStringLiteral("http://%1:%2/").arg(host).arg(service.service.port()));
        for (const QNetworkCookie &c : Network::shared()->http()->cookieJar()->cookiesForUrl(url)) {
            if (c.name() == "token")
                return QString::fromUtf8(c.value());
        }
        return {};
    }

    ServiceTestScope service;
    ShellTestScope shell; // its settings store replaces the service scope's
    RecordingUpdateController *controller;
    UpdaterManager updater;
    AppManager manager;
    int installs = 0;
};

} // namespace

// A check-in goes out at the first step (the heartbeat's) and then whenever 6 hours have passed
// since the last one was sent; a clock set back behind the last one counts as elapsed.
TEST(AppManager, ChecksInAtTheFirstStepAndEverySixHours)
{
    Housekeeping h;
    Shared<AppManager>::replace(&h.manager);
    DefaultShellServices services;
    const struct
    {
        const char *label;
        qint64 at;
        std::function<void()> step;
        int checkins;
    } steps[] = {
        {"first tick", 0, [&] { services.refreshApp(); }, 1},
        {"just under 6 hours", 21599, [&] { h.manager.refresh(); }, 1},
        {"6 hours, through \"AppShouldRefresh\"", 21600,
         [&] { AppNotificationCenter::shared()->post(NotificationName::AppShouldRefresh); }, 2},
        {"a second later", 21601, [&] { h.manager.refresh(); }, 2},
        {"clock set back an hour", 18000, [&] { h.manager.refresh(); }, 3},
        {"a second after that", 18001, [&] { h.manager.refresh(); }, 3},
    };
    qint64 lastSent = 0;
    for (const auto &s : steps) {
        const int before = h.sent("CheckinDevice");
        h.at(s.at);
        s.step();
        h.settle();
        if (h.sent("CheckinDevice") > before)
            lastSent = t0 + s.at;
        EXPECT_EQ(h.sent("CheckinDevice"), s.checkins) << s.label;
        EXPECT_EQ(h.manager.lastCheckinAt(), lastSent) << s.label;
    }
    // Each answer stored the snapshot the check-in carried; nothing changed, so nothing uploaded.
    EXPECT_EQ(h.manager.storedPreferences(), Preference(h.prefs()).toDictionary());
    EXPECT_EQ(h.sent("UpdateDevice"), 0);
}

// What a check-in answer changes: the token and its "token" cookie for the service's hosts, the
// updater's flags (only when "nvAvl" is present), a silent update check when an update is
// available and automatic updates are on, and another try of a push token not yet taken. The
// follow-up runs last in every case, with the same answer.
TEST(AppManager, CheckinAnswerSetsTokenCookieAndUpdaterFlags)
{
    const struct
    {
        const char *label;
        QList<FixtureFault> faults;
        bool answered;
        bool updatesAutomatically;
        bool tokenSet;
        bool available;
        std::optional<bool> relaunchAuto;
        bool backgroundCheck;
    } cases[] = {
        {"plain answer", {}, true, true, true, false, false, false},
        {"update, relaunch allowed", {FixtureFault::setField("data.checkinDevice.nvAvl", true),
                                      FixtureFault::setField("data.checkinDevice.rs", true)}, true, true, true, true, true, true},
        {"update, automatic updates off", {FixtureFault::setField("data.checkinDevice.nvAvl", true),
                                           FixtureFault::setField("data.checkinDevice.rs", true)}, true, false, true, true, true, false},
        {"update, no rs", {FixtureFault::setField("data.checkinDevice.nvAvl", true),
                           FixtureFault::setField("data.checkinDevice.rs", QJsonValue::Null)}, true, true, true, true, std::nullopt, true},
        {"no nvAvl: flags kept", {FixtureFault::setField("data.checkinDevice.nvAvl", QJsonValue::Null),
                                  FixtureFault::setField("data.checkinDevice.rs", true)}, true, true, true, true, std::nullopt, false},
        {"no token", {FixtureFault::setField("data.checkinDevice.token", QJsonValue::Null)}, true, true, false, false, false, false},
        {"no device (failed check-in)", {FixtureFault::nullRoot()}, false, true, false, true, std::nullopt, false},
    };
    for (const auto &c : cases) {
        Housekeeping h;
        AppDelegate &delegate = h.shell.launch();
        for (const FixtureFault &f : c.faults)
            h.service.service.script("CheckinDevice", f);
        h.prefs().setIsUpdatesAutomatically(c.updatesAutomatically);
        h.prefs().setDeviceToken("old-token");
        h.updater.setIsUpdateAvailable(true);
        h.updater.setIsRelaunchAuto(std::nullopt);
        // A push token whose send failed waits for the next check-in.
        delegate.didRegisterForRemoteNotifications(QByteArray::fromHex("00ff10ab"));
        ASSERT_EQ(h.shell.services.pushTokenSends.size(), 1) << c.label;
        h.shell.services.pushTokenSends.at(0).second(false);
        h.controller->calls.clear();

        QList<std::optional<Device>> followUps;
        Network::checkinDevice(0, [&](const std::optional<Device> &device) {
            h.manager.handleCheckin(device, [&](const std::optional<Device> &d) {
                EXPECT_EQ(h.prefs().deviceToken().startsWith("token-"), c.tokenSet) << "the follow-up runs last";
                followUps << d;
            });
        });
        ASSERT_TRUE(waitUntil([&] { return !followUps.isEmpty(); })) << c.label;

        const QString token = c.tokenSet ? "token-" + h.prefs().deviceId() : QString();
        ASSERT_EQ(followUps.size(), 1) << c.label;
        EXPECT_EQ(followUps.at(0).has_value(), c.answered) << c.label;
        EXPECT_EQ(h.prefs().deviceToken(), c.tokenSet ? token : "old-token") << c.label;
        for (const QString &host : ServiceAddress::cookieHosts())
            EXPECT_EQ(h.tokenCookie(host), token) << c.label << " " << host.toStdString();
        EXPECT_EQ(h.updater.isUpdateAvailable(), c.available) << c.label;
        EXPECT_EQ(h.updater.isRelaunchAuto(), c.relaunchAuto) << c.label;
        EXPECT_EQ(h.controller->calls.contains("background"), c.backgroundCheck) << c.label;
        EXPECT_EQ(h.shell.services.pushTokenSends.size(), followUps.at(0) ? 2 : 1) << c.label;
    }
}

// Changed settings go up at most every 8 seconds, only after a check-in answer was handled, only
// when the snapshot differs from the one stored, one upload at a time.
TEST(AppManager, UploadsOnlyAChangedSnapshotAtMostEveryEightSeconds)
{
    Housekeeping h;
    h.service.service.script("CheckinDevice", FixtureFault::hold(), 1);
    auto &prefs = h.prefs();
    const struct
    {
        const char *label;
        qint64 at;
        std::function<void()> before;
        int uploads;
        QString uploadedLanguage; // of the last upload
    } steps[] = {
        {"first step: the check-in waits for its answer", 0, [&] { prefs.setCurrentLanguage("de"); }, 0, {}},
        {"no answer yet: nothing to compare with", 8, [&] { prefs.setCurrentLanguage("fr"); }, 0, {}},
        {"the answer arrives", 9, [&] { h.service.service.release(); }, 0, {}},
        {"a change made while the check-in was out", 16, {}, 1, "fr"},
        {"a change within 8 s of the last test", 17, [&] { prefs.setCurrentLanguage("it"); }, 1, "fr"},
        {"7 s after the last test", 23, {}, 1, "fr"},
        {"8 s after the last test", 24, {}, 2, "it"},
        {"changed and undone", 28, [&] { prefs.setCurrentLanguage("es"); prefs.setCurrentLanguage("it"); }, 2, "it"},
        {"next test: equal snapshots", 32, {}, 2, "it"},
        {"unchanged", 40, {}, 2, "it"},
        {"another setting", 41, [&] { prefs.setRandomWallpaperFrequency(4); }, 2, "it"},
        {"its test", 48, {}, 3, "it"},
    };
    for (const auto &s : steps) {
        h.at(s.at);
        if (s.before)
            s.before();
        h.manager.refresh();
        if (s.at == 0) {
            ASSERT_TRUE(waitUntil([&] { return h.service.service.heldCount() == 1; }));
        }
        h.settle();
        EXPECT_EQ(h.sent("UpdateDevice"), s.uploads) << s.label;
        if (s.uploads > 0) {
            EXPECT_EQ(h.lastUpload().value("language").toString(), s.uploadedLanguage) << s.label;
        }
    }
    EXPECT_EQ(h.lastUpload().value("randomWallpaperFrequency").toInteger(), 4);
    ASSERT_EQ(h.sent("UpdateDevice"), 3);
    EXPECT_EQ(h.service.service.requests("UpdateDevice").constLast().variables().value("uid").toString(), prefs.deviceId());
    ASSERT_EQ(h.sent("CheckinDevice"), 1);
    EXPECT_EQ(h.service.service.requests("CheckinDevice").at(0).variables().value("preferences")["language"], "de");
}

// A change made while an upload waits for its reply goes up at the first test after the reply.
TEST(AppManager, AChangeDuringAnUploadGoesUpAfterTheReply)
{
    Housekeeping h;
    h.refresh(); // check-in answered
    h.service.service.script("UpdateDevice", FixtureFault::hold(), 1);
    h.prefs().setRandomWallpaperFrequency(2);
    h.at(8);
    h.manager.refresh();
    ASSERT_TRUE(waitUntil([&] { return h.service.service.heldCount() == 1; }));
    h.prefs().setRandomWallpaperFrequency(3);
    h.at(16);
    h.manager.refresh();
    EXPECT_TRUE(h.manager.isUpdatePreferenceInProgress());
    EXPECT_EQ(h.manager.lastUpdatePreferenceAt(), t0 + 8) << "no test while an upload waits";

    h.service.service.release();
    h.settle();
    EXPECT_FALSE(h.manager.isUpdatePreferenceInProgress());
    h.at(17);
    h.refresh();
    ASSERT_EQ(h.sent("UpdateDevice"), 2);
    EXPECT_EQ(h.lastUpload().value("randomWallpaperFrequency").toInteger(), 3);
}

// A failed upload does not count as sent: the next test (8 s later) sends it again; a successful
// one is not repeated.
TEST(AppManager, AFailedUploadIsSentAgainAtTheNextTest)
{
    const struct
    {
        const char *label;
        FixtureFault fault;
    } cases[] = {
        {"HTTP 500", FixtureFault::httpStatus(500)},
        {"GraphQL errors", FixtureFault::graphQLErrors("busy")},
        {"no device in the answer", FixtureFault::nullRoot()},
    };
    for (const auto &c : cases) {
        Housekeeping h;
        h.refresh();
        h.service.service.script("UpdateDevice", c.fault, 1);
        h.prefs().setIsRandomWallpaper(true);
        const struct
        {
            qint64 at;
            int uploads;
        } steps[] = {{8, 1}, {15, 1}, {16, 2}, {24, 2}, {32, 2}};
        for (const auto &s : steps) {
            h.at(s.at);
            h.refresh();
            EXPECT_EQ(h.sent("UpdateDevice"), s.uploads) << c.label << " at " << s.at;
        }
        EXPECT_EQ(h.lastUpload().value("randomWallpaper").toBool(), true) << c.label;
        EXPECT_EQ(h.manager.storedPreferences(), Preference(h.prefs()).toDictionary()) << c.label;
    }
}

// After more than 2700 s of inactivity, with a staged update and a relaunch allowed, the install
// is armed once: the silent-launch flag is set and the user-visible check (which runs the stored
// install step) follows 3 s later.
TEST(AppManager, InstallsAWaitingUpdateAfterMoreThan2700IdleSeconds)
{
    const struct
    {
        const char *label;
        bool launched;
        bool active;
        qint64 idle; // seconds between resigning and the step
        bool staged;
        std::optional<bool> relaunchAuto;
        bool installs;
    } cases[] = {
        {"2700 s idle", true, false, 2700, true, true, false},
        {"2701 s idle", true, false, 2701, true, true, true},
        {"clock set back while idle", true, false, -600, true, true, true},
        {"active", true, true, 5000, true, true, false},
        {"no delegate yet", false, false, 5000, true, true, false},
        {"nothing staged", true, false, 5000, false, true, false},
        {"relaunch not allowed", true, false, 5000, true, false, false},
        {"relaunch unknown", true, false, 5000, true, std::nullopt, false},
    };
    for (const auto &c : cases) {
        Housekeeping h;
        h.refresh(); // the first check-in, out of the way
        if (c.launched) {
            AppDelegate &delegate = h.launchInactiveSince(100);
            if (c.active)
                delegate.applicationStateChanged(Qt::ApplicationActive);
        }
        if (c.staged)
            h.stageUpdate();
        h.updater.setIsRelaunchAuto(c.relaunchAuto);
        h.prefs().setIsLaunchSilently(false);

        h.at(100 + c.idle);
        h.refresh();
        EXPECT_EQ(h.prefs().isLaunchSilently(), c.installs) << c.label;
        h.scheduler().advance(AppManager::installDelayMs - 1);
        EXPECT_EQ(h.installs, 0) << c.label;
        h.scheduler().advance(1);
        EXPECT_EQ(h.installs, c.installs ? 1 : 0) << c.label;
    }
}

// While the conditions hold the install is not queued again every second, so an installation
// that fails is not retried in a loop; a new inactive period arms it once more.
TEST(AppManager, TheIdleInstallIsArmedOncePerInactivePeriod)
{
    Housekeeping h;
    h.refresh();
    AppDelegate &delegate = h.launchInactiveSince(10);
    h.stageUpdate();
    h.updater.setIsRelaunchAuto(true);
    const auto queuedInstalls = [&] { return h.scheduler().scheduledDelays().count(AppManager::installDelayMs); };

    h.at(10 + 2701);
    for (int second = 0; second < 120; ++second) {
        h.manager.refresh();
        h.scheduler().advance(1000);
    }
    EXPECT_EQ(queuedInstalls(), 1);
    EXPECT_EQ(h.installs, 1) << "the install did not end the process; it is not started again";

    delegate.applicationStateChanged(Qt::ApplicationActive);
    delegate.applicationStateChanged(Qt::ApplicationInactive);
    h.clock().advanceMs(2701'000);
    for (int second = 0; second < 10; ++second) {
        h.manager.refresh();
        h.scheduler().advance(1000);
    }
    EXPECT_EQ(queuedInstalls(), 2);
    EXPECT_EQ(h.installs, 2);
}

// Views reach the one shared instance, not one the QML engine builds for itself.
TEST(AppManager, ViewsReachTheSharedInstance)
{
    Housekeeping h;
    Shared<AppManager>::replace(&h.manager);
    QQmlComponent component(&h.shell.engine);
    component.setData(R"(
        import QtQml
        import Orvane.Shell
        QtObject { property QtObject manager: AppManager })", QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("manager").value<QObject *>(), &h.manager);
}
