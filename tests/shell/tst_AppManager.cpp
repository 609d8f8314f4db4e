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

#include <algorithm>

namespace {

constexpr qint64 t0 = 1'700'000'000; // the fake clock's start, in seconds

// Collects the shell's log lines while it lives.
class ShellLogCapture
{
public:
    ShellLogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&ShellLogCapture::handle);
    }
    ~ShellLogCapture() { qInstallMessageHandler(m_previous); }
    qsizetype count(const QString &part) const
    {
        return std::count_if(lines().begin(), lines().end(), [&](const QString &l) { return l.contains(part); });
    }

private:
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (qstrcmp(context.category, "orvane.shell") == 0)
            lines() << text;
    }
    QtMessageHandler m_previous;
};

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
    int sent(const char *operation) const { return int(service.service.requests(QString::fromLatin1(operation)).size()); }
    QJsonObject lastUpload() const
    {
        const auto uploads = service.service.requests(QStringLiteral("UpdateDevice"));
        return uploads.isEmpty() ? QJsonObject() : uploads.constLast().variables().value(QStringLiteral("preferences")).toObject();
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
         [&] { AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::AppShouldRefresh)); }, 2},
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
        {"update, relaunch allowed", {FixtureFault::setField(QStringLiteral("data.checkinDevice.nvAvl"), true),
                                      FixtureFault::setField(QStringLiteral("data.checkinDevice.rs"), true)}, true, true, true, true, true, true},
        {"update, automatic updates off", {FixtureFault::setField(QStringLiteral("data.checkinDevice.nvAvl"), true),
                                           FixtureFault::setField(QStringLiteral("data.checkinDevice.rs"), true)}, true, false, true, true, true, false},
        {"update, no rs", {FixtureFault::setField(QStringLiteral("data.checkinDevice.nvAvl"), true),
                           FixtureFault::setField(QStringLiteral("data.checkinDevice.rs"), QJsonValue::Null)}, true, true, true, true, std::nullopt, true},
        {"no nvAvl: flags kept", {FixtureFault::setField(QStringLiteral("data.checkinDevice.nvAvl"), QJsonValue::Null),
                                  FixtureFault::setField(QStringLiteral("data.checkinDevice.rs"), true)}, true, true, true, true, std::nullopt, false},
        {"no token", {FixtureFault::setField(QStringLiteral("data.checkinDevice.token"), QJsonValue::Null)}, true, true, false, false, false, false},
        {"no device (failed check-in)", {FixtureFault::nullRoot()}, false, true, false, true, std::nullopt, false},
    };
    for (const auto &c : cases) {
        Housekeeping h;
        AppDelegate &delegate = h.shell.launch();
        for (const FixtureFault &f : c.faults)
            h.service.service.script(QStringLiteral("CheckinDevice"), f);
        h.prefs().setIsUpdatesAutomatically(c.updatesAutomatically);
        h.prefs().setDeviceToken(QStringLiteral("old-token"));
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
                EXPECT_EQ(h.prefs().deviceToken().startsWith(QStringLiteral("token-")), c.tokenSet) << "the follow-up runs last";
                followUps << d;
            });
        });
        ASSERT_TRUE(waitUntil([&] { return !followUps.isEmpty(); })) << c.label;

        const QString token = c.tokenSet ? u"token-" + h.prefs().deviceId() : QString();
        ASSERT_EQ(followUps.size(), 1) << c.label;
        EXPECT_EQ(followUps.at(0).has_value(), c.answered) << c.label;
        EXPECT_EQ(h.prefs().deviceToken(), c.tokenSet ? token : QStringLiteral("old-token")) << c.label;
        for (const QString &host : ServiceAddress::cookieHosts())
            EXPECT_EQ(h.tokenCookie(host), token) << c.label << " " << host.toStdString();
        EXPECT_EQ(h.updater.isUpdateAvailable(), c.available) << c.label;
        EXPECT_EQ(h.updater.isRelaunchAuto(), c.relaunchAuto) << c.label;
        EXPECT_EQ(h.controller->calls.contains(QStringLiteral("background")), c.backgroundCheck) << c.label;
        EXPECT_EQ(h.shell.services.pushTokenSends.size(), followUps.at(0) ? 2 : 1) << c.label;
    }
}

// Changed settings go up at most every 8 seconds, only after a check-in answer was handled, only
// when the snapshot differs from the one stored, one upload at a time.
TEST(AppManager, UploadsOnlyAChangedSnapshotAtMostEveryEightSeconds)
{
    Housekeeping h;
    h.service.service.script(QStringLiteral("CheckinDevice"), FixtureFault::hold(), 1);
    auto &prefs = h.prefs();
    const struct
    {
        const char *label;
        qint64 at;
        std::function<void()> before;
        int uploads;
        QString uploadedLanguage; // of the last upload
    } steps[] = {
        {"first step: the check-in waits for its answer", 0, [&] { prefs.setCurrentLanguage(QStringLiteral("de")); }, 0, {}},
        {"no answer yet: nothing to compare with", 8, [&] { prefs.setCurrentLanguage(QStringLiteral("fr")); }, 0, {}},
        {"the answer arrives", 9, [&] { h.service.service.release(); }, 0, {}},
        {"a change made while the check-in was out", 16, {}, 1, QStringLiteral("fr")},
        {"a change within 8 s of the last test", 17, [&] { prefs.setCurrentLanguage(QStringLiteral("it")); }, 1, QStringLiteral("fr")},
        {"7 s after the last test", 23, {}, 1, QStringLiteral("fr")},
        {"8 s after the last test", 24, {}, 2, QStringLiteral("it")},
        {"changed and undone", 28, [&] { prefs.setCurrentLanguage(QStringLiteral("es")); prefs.setCurrentLanguage(QStringLiteral("it")); }, 2, QStringLiteral("it")},
        {"next test: equal snapshots", 32, {}, 2, QStringLiteral("it")},
        {"unchanged", 40, {}, 2, QStringLiteral("it")},
        {"another setting", 41, [&] { prefs.setRandomWallpaperFrequency(4); }, 2, QStringLiteral("it")},
        {"its test", 48, {}, 3, QStringLiteral("it")},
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
            EXPECT_EQ(h.lastUpload().value(QStringLiteral("language")).toString(), s.uploadedLanguage) << s.label;
        }
    }
    EXPECT_EQ(h.lastUpload().value(QStringLiteral("randomWallpaperFrequency")).toInteger(), 4);
    ASSERT_EQ(h.sent("UpdateDevice"), 3);
    EXPECT_EQ(h.service.service.requests(QStringLiteral("UpdateDevice")).constLast().variables().value(QStringLiteral("uid")).toString(), prefs.deviceId());
    ASSERT_EQ(h.sent("CheckinDevice"), 1);
    EXPECT_EQ(h.service.service.requests(QStringLiteral("CheckinDevice")).at(0).variables().value(QStringLiteral("preferences"))[QStringLiteral("language")], QStringLiteral("de"));
}

// A change made while an upload waits for its reply goes up at the first test after the reply.
TEST(AppManager, AChangeDuringAnUploadGoesUpAfterTheReply)
{
    Housekeeping h;
    h.refresh(); // check-in answered
    h.service.service.script(QStringLiteral("UpdateDevice"), FixtureFault::hold(), 1);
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
    EXPECT_EQ(h.lastUpload().value(QStringLiteral("randomWallpaperFrequency")).toInteger(), 3);
}

// A failed upload does not count as sent, but the service is not asked every 8 s for as long as
// it refuses: the tries back off (16 s, 32 s, 64 s, ...), a refusal is logged once per run of
// refusals, and the first upload that goes through ends the back-off.
TEST(AppManager, RefusedUploadsBackOff)
{
    const struct
    {
        const char *label;
        FixtureFault fault;
    } cases[] = {
        {"HTTP 500", FixtureFault::httpStatus(500)},
        {"GraphQL errors", FixtureFault::graphQLErrors(QStringLiteral("busy"))},
        {"no device in the answer", FixtureFault::nullRoot()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Housekeeping h;
        ShellLogCapture log;
        h.refresh();
        h.service.service.script(QStringLiteral("UpdateDevice"), c.fault, 4);
        h.prefs().setIsRandomWallpaper(true);
        const struct
        {
            qint64 at;
            int uploads;
        } steps[] = {
            {8, 1},   // refused: the next try 16 s later
            {16, 1},  {23, 1}, {24, 2},   // refused: 32 s
            {48, 2},  {55, 2}, {56, 3},   // refused: 64 s
            {112, 3}, {119, 3}, {120, 4}, // refused: 128 s
            {247, 4}, {248, 5},           // goes through
            {256, 5}, {264, 5},           // nothing changed since
        };
        for (const auto &s : steps) {
            h.at(s.at);
            h.refresh();
            EXPECT_EQ(h.sent("UpdateDevice"), s.uploads) << "at " << s.at;
        }
        EXPECT_EQ(h.lastUpload().value(QStringLiteral("randomWallpaper")).toBool(), true);
        EXPECT_EQ(h.manager.storedPreferences(), Preference(h.prefs()).toDictionary());
        EXPECT_EQ(log.count(QStringLiteral("settings upload failed")), 1) << "logged once for the whole run of refusals";

        // After an upload that went through, a new refusal waits 16 s again and is logged again.
        h.service.service.script(QStringLiteral("UpdateDevice"), c.fault, 1);
        h.prefs().setIsRandomWallpaper(false);
        h.at(272);
        h.refresh();
        h.at(280);
        h.refresh();
        h.at(288);
        h.refresh();
        EXPECT_EQ(h.sent("UpdateDevice"), 7);
        EXPECT_EQ(log.count(QStringLiteral("settings upload failed")), 2);
    }
}

// The back-off doubles from 16 s and never grows past an hour.
TEST(AppManager, UploadBackOffStopsGrowingAtAnHour)
{
    Housekeeping h;
    h.refresh();
    h.service.service.script(QStringLiteral("UpdateDevice"), FixtureFault::httpStatus(503), 1000);
    h.prefs().setIsRandomWallpaper(true);
    QList<qint64> uploadedAt;
    for (qint64 at = 8; at < 20'000; at += 8) { // before the next check-in stores a snapshot
        h.at(at);
        h.refresh();
        if (h.sent("UpdateDevice") > uploadedAt.size())
            uploadedAt << at;
    }
    QList<qint64> gaps;
    for (qsizetype i = 1; i < uploadedAt.size(); ++i)
        gaps << uploadedAt[i] - uploadedAt[i - 1];
    EXPECT_EQ(gaps, (QList<qint64>{16, 32, 64, 128, 256, 512, 1024, 2048, 3600, 3600, 3600, 3600}));
}

// After more than 2700 s of inactivity, measured on the monotonic clock, with a staged update, a
// relaunch allowed and "Update automatically" on, the install is armed once: the silent-launch
// flag is set and the stored install step runs 3 s later. Setting the wall clock back or forward
// changes nothing.
TEST(AppManager, InstallsAWaitingUpdateAfterMoreThan2700IdleSeconds)
{
    const struct
    {
        const char *label;
        bool launched;
        bool active;
        qint64 idle; // seconds that pass between resigning and the step
        qint64 wallShift; // seconds the wall clock is then set forward (or back)
        bool staged;
        std::optional<bool> relaunchAuto;
        bool automatic;
        bool installs;
    } cases[] = {
        {"2700 s idle", true, false, 2700, 0, true, true, true, false},
        {"2701 s idle", true, false, 2701, 0, true, true, true, true},
        {"clock set back while idle", true, false, 10, -7200, true, true, true, false},
        {"clock set forward while idle", true, false, 10, 7200, true, true, true, false},
        {"clock set back after 2701 s idle", true, false, 2701, -7200, true, true, true, true},
        {"active", true, true, 5000, 0, true, true, true, false},
        {"no delegate yet", false, false, 5000, 0, true, true, true, false},
        {"nothing staged", true, false, 5000, 0, false, true, true, false},
        {"relaunch not allowed", true, false, 5000, 0, true, false, true, false},
        {"relaunch unknown", true, false, 5000, 0, true, std::nullopt, true, false},
        {"automatic updates off", true, false, 5000, 0, true, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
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
        h.prefs().setIsUpdatesAutomatically(c.automatic);
        h.prefs().setIsLaunchSilently(false);

        h.at(100 + c.idle);
        h.clock().setWallMs(h.clock().nowMs() + c.wallShift * 1000);
        h.refresh();
        EXPECT_EQ(h.prefs().isLaunchSilently(), c.installs);
        h.scheduler().advance(AppManager::installDelayMs - 1);
        EXPECT_EQ(h.installs, 0);
        h.scheduler().advance(1);
        EXPECT_EQ(h.installs, c.installs ? 1 : 0);
    }
}

// An idle install that does not end the process leaves the next launch a normal one: the
// silent-launch flag goes back off when the installation fails, and when the update was dropped
// before the install step ran.
TEST(AppManager, AFailedIdleInstallClearsTheSilentLaunch)
{
    for (const bool droppedBeforehand : {false, true}) {
        SCOPED_TRACE(droppedBeforehand ? "dropped before the step" : "installation failed");
        Housekeeping h;
        h.refresh();
        AppDelegate &delegate = h.shell.launch();
        delegate.applicationStateChanged(Qt::ApplicationActive);
        h.scheduler().advance(10'000); // the launch's own first showing is over
        h.at(20);
        delegate.applicationStateChanged(Qt::ApplicationInactive);
        h.stageUpdate();
        h.updater.setIsRelaunchAuto(true);
        h.prefs().setIsLaunchSilently(false);
        h.at(20 + 2701);
        h.refresh();
        ASSERT_TRUE(h.prefs().isLaunchSilently());
        if (droppedBeforehand)
            h.controller->owner()->didFailToInstallUpdate();
        h.scheduler().advance(AppManager::installDelayMs);
        EXPECT_EQ(h.installs, droppedBeforehand ? 0 : 1);
        if (!droppedBeforehand) {
            EXPECT_TRUE(h.prefs().isLaunchSilently()) << "the installation is under way";
            h.controller->owner()->didFailToInstallUpdate();
        }
        EXPECT_FALSE(h.prefs().isLaunchSilently());
        EXPECT_FALSE(h.updater.isWillInstallUpdateOnQuit());

        // Nothing is waiting any more: later idle periods arm nothing.
        h.clock().advanceMs(10'000'000);
        h.refresh();
        EXPECT_FALSE(h.prefs().isLaunchSilently());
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
