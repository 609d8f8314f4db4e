#include "QtPrinters.h"
#include "RecordingUpdateController.h"
#include "Preferences.h"
#include "ServiceAddress.h"
#include "UpdaterManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Fixture
{
    Fixture()
        : controller(new RecordingUpdateController)
        , manager(std::unique_ptr<UpdateController>(controller))
    {
    }
    ~Fixture() { Preferences::shared()->setApiUpdateFeedUrl(QString()); }

    // Plays the controller telling its owner that a staged update waits for quitting.
    void stageUpdate() { controller->owner()->willInstallUpdateOnQuit(AppcastItem{}, [this] { ++installs; }); }

    RecordingUpdateController *controller;
    UpdaterManager manager;
    int installs = 0;
};

} // namespace

TEST(UpdaterManager, StartsTheControllerAndAnswersItsQuestions)
{
    Fixture f;
    EXPECT_EQ(f.controller->calls, QStringList{QStringLiteral("start")});
    EXPECT_EQ(f.controller->owner()->feedUrl(), ServiceAddress::defaultFeedUrl());

    // The configuration fetch stores another feed; the next question gets it.
    Preferences::shared()->setApiUpdateFeedUrl(QStringLiteral("https://feeds.example.test/orvane.xml"));
    EXPECT_EQ(f.controller->owner()->feedUrl(), QUrl(QStringLiteral("https://feeds.example.test/orvane.xml")));
    EXPECT_EQ(f.manager.feedurl(), QUrl(QStringLiteral("https://feeds.example.test/orvane.xml")));

    // An address the engine will refuse is given as it stands, not swapped for the default.
    Preferences::shared()->setApiUpdateFeedUrl(QStringLiteral("http://feeds.example.test/orvane.xml"));
    EXPECT_EQ(f.controller->owner()->feedUrl(), QUrl(QStringLiteral("http://feeds.example.test/orvane.xml")));

    // Members kept for callers that nothing uses yet: the hour between automatic checks, and no
    // subscription to a check.
    static_assert(UpdaterManager::automaticUpdateInterval == 3600.0);
    EXPECT_FALSE(f.manager.updateCancellable().has_value());
}

TEST(UpdaterManager, VisibleAndSilentChecksSetTheAutomaticBehaviour)
{
    Fixture f;
    f.controller->calls.clear();
    f.manager.checkForUpdates();
    EXPECT_FALSE(f.manager.isSilently());
    EXPECT_EQ(f.controller->calls, (QStringList{QStringLiteral("autoChecks=off"), QStringLiteral("autoDownloads=off"), QStringLiteral("check")}));

    f.controller->calls.clear();
    f.manager.checkForUpdatesInBackground();
    EXPECT_TRUE(f.manager.isSilently());
    EXPECT_EQ(f.controller->calls, (QStringList{QStringLiteral("autoChecks=on"), QStringLiteral("autoDownloads=on"), QStringLiteral("background")}));
}

TEST(UpdaterManager, PublishesWhatTheControllerFinds)
{
    Fixture f;
    QSignalSpy available(&f.manager, &UpdaterManager::isUpdateAvailableChanged);
    f.controller->owner()->didFindValidUpdate(AppcastItem{});
    f.controller->owner()->didFindValidUpdate(AppcastItem{});
    EXPECT_TRUE(f.manager.isUpdateAvailable());
    f.controller->owner()->didNotFindUpdate();
    EXPECT_FALSE(f.manager.isUpdateAvailable());
    EXPECT_EQ(available.count(), 2);

    QSignalSpy progress(&f.manager, &UpdaterManager::isSessionInProgressChanged);
    f.controller->inProgress = true;
    emit f.controller->sessionInProgressChanged();
    EXPECT_TRUE(f.manager.isSessionInProgress());
    EXPECT_EQ(progress.count(), 1);
}

// The install-now step of a staged update is kept, silent check or not: only the idle install
// runs it. A check the user asks for goes to the controller, which asks before installing.
TEST(UpdaterManager, InstallOnQuitIsKeptForTheIdleInstall)
{
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "during a visible check" : "silent");
        Fixture f;
        if (visible)
            f.manager.checkForUpdates();
        QSignalSpy waiting(&f.manager, &UpdaterManager::isWillInstallUpdateOnQuitChanged);
        EXPECT_FALSE(f.manager.installWaitingUpdate()) << "nothing staged yet";
        f.stageUpdate();
        EXPECT_TRUE(f.manager.isWillInstallUpdateOnQuit());
        EXPECT_EQ(waiting.count(), 1);
        EXPECT_EQ(f.installs, 0) << "never installed without the user or the idle install";
        EXPECT_TRUE(f.manager.hasImmediateInstallHandler());

        f.controller->calls.clear();
        f.manager.checkForUpdates();
        EXPECT_EQ(f.installs, 0) << "the user's check does not install by itself";
        EXPECT_EQ(f.controller->calls.constLast(), QStringLiteral("check"));

        EXPECT_TRUE(f.manager.installWaitingUpdate());
        EXPECT_TRUE(f.manager.installWaitingUpdate());
        EXPECT_EQ(f.installs, 2);
        EXPECT_TRUE(f.manager.isWillInstallUpdateOnQuit());
    }
}

// A failed installation drops the staged update: its step is gone and nothing waits any more.
TEST(UpdaterManager, AFailedInstallDropsTheWaitingUpdate)
{
    Fixture f;
    f.stageUpdate();
    QSignalSpy failed(&f.manager, &UpdaterManager::installFailed);
    QSignalSpy waiting(&f.manager, &UpdaterManager::isWillInstallUpdateOnQuitChanged);
    f.controller->owner()->didFailToInstallUpdate();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_FALSE(f.manager.isWillInstallUpdateOnQuit());
    EXPECT_FALSE(f.manager.hasImmediateInstallHandler());
    EXPECT_FALSE(f.manager.installWaitingUpdate());
    EXPECT_EQ(f.installs, 0);
}

// Whether updates may come without asking is the user's "Update automatically".
TEST(UpdaterManager, AutomaticUpdatesFollowTheSetting)
{
    Fixture f;
    for (const bool on : {true, false}) {
        Preferences::shared()->setIsUpdatesAutomatically(on);
        EXPECT_EQ(f.controller->owner()->allowsAutomaticUpdates(), on);
    }
}

TEST(UpdaterManager, RelaunchPermissionIsOptional)
{
    Fixture f;
    EXPECT_EQ(f.manager.isRelaunchAuto(), std::optional<bool>(false));
    f.manager.setIsRelaunchAuto(std::nullopt);
    EXPECT_EQ(f.manager.isRelaunchAuto(), std::nullopt);
}
