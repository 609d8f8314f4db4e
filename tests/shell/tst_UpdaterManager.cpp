/*
 * Tests UpdaterManager against a RecordingUpdateController, which logs each call it gets as a
 * string and exposes the owner it was handed. Tests play the update engine by calling that owner's
 * callbacks directly, then inspect the manager's state, its signals and the logged calls. The feed
 * address comes from Preferences::shared(), which outlives each test.
 */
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
    // The manager takes ownership of the controller; the raw pointer stays usable for as long as
    // the manager lives.
    Fixture()
        : controller(new RecordingUpdateController)
        , manager(std::unique_ptr<UpdateController>(controller))
    {
    }
    // The shared preference would otherwise leak the feed address into later tests, which expect
    // the default.
    ~Fixture() { Preferences::shared()->setApiUpdateFeedUrl(QString()); }

    // Plays the controller telling its owner that a staged update waits for quitting.
    void stageUpdate() { controller->owner()->willInstallUpdateOnQuit(AppcastItem{}, [this] { ++installs; }); }

    // Declared before manager so it is initialised before the manager's initialiser hands it over.
    RecordingUpdateController *controller;
    UpdaterManager manager;
    int installs = 0;
};

} // namespace

TEST(UpdaterManager, StartsTheControllerAndAnswersItsQuestions)
{
    Fixture f;
    // Construction alone issues "start".
    EXPECT_EQ(f.controller->calls, QStringList{"start"});
    EXPECT_EQ(f.controller->owner()->feedUrl(), ServiceAddress::defaultFeedUrl());

    // The configuration fetch stores another feed; the next question gets it.
    Preferences::shared()->setApiUpdateFeedUrl("https://feeds.example.test/orvane.xml");
    EXPECT_EQ(f.controller->owner()->feedUrl(), QUrl("https://feeds.example.test/orvane.xml"));
    EXPECT_EQ(f.manager.feedurl(), QUrl("https://feeds.example.test/orvane.xml"));

    // An address the engine will refuse is given as it stands, not swapped for the default.
    Preferences::shared()->setApiUpdateFeedUrl("http://feeds.example.test/orvane.xml");
    EXPECT_EQ(f.controller->owner()->feedUrl(), QUrl("http://feeds.example.test/orvane.xml"));
}

TEST(UpdaterManager, VisibleAndSilentChecksSetTheAutomaticBehaviour)
{
    Fixture f;
    // Clearing the log keeps only the calls made by this check.
    f.controller->calls.clear();
    f.manager.checkForUpdates();
    EXPECT_FALSE(f.manager.isSilently());
    EXPECT_EQ(f.controller->calls, (QStringList{"autoChecks=off", "autoDownloads=off", "check"}));

    f.controller->calls.clear();
    f.manager.checkForUpdatesInBackground();
    EXPECT_TRUE(f.manager.isSilently());
    EXPECT_EQ(f.controller->calls, (QStringList{"autoChecks=on", "autoDownloads=on", "background"}));
}

TEST(UpdaterManager, PublishesWhatTheControllerFinds)
{
    Fixture f;
    QSignalSpy available(&f.manager, &UpdaterManager::isUpdateAvailableChanged);
    f.controller->owner()->didFindValidUpdate(AppcastItem{});
    // Two finds then a not-found give two signals: the first find turns availability on, the
    // repeated find changes nothing, and the not-found turns it off.
    f.controller->owner()->didFindValidUpdate(AppcastItem{});
    EXPECT_TRUE(f.manager.isUpdateAvailable());
    f.controller->owner()->didNotFindUpdate();
    EXPECT_FALSE(f.manager.isUpdateAvailable());
    EXPECT_EQ(available.count(), 2);

    QSignalSpy progress(&f.manager, &UpdaterManager::isSessionInProgressChanged);
    // The state is set before the signal because the manager reads the controller when it is told.
    f.controller->inProgress = true;
    emit f.controller->sessionInProgressChanged();
    EXPECT_TRUE(f.manager.isSessionInProgress());
    EXPECT_EQ(progress.count(), 1);
}

TEST(UpdaterManager, InstallOnQuitIsKeptWhenSilentAndRunWhenVisible)
{
    {
        Fixture f; // silent from the start
        QSignalSpy waiting(&f.manager, &UpdaterManager::isWillInstallUpdateOnQuitChanged);
        f.stageUpdate();
        EXPECT_TRUE(f.manager.isWillInstallUpdateOnQuit());
        EXPECT_EQ(waiting.count(), 1);
        EXPECT_EQ(f.installs, 0);
        // While silent, the install callback is stored instead of run.
        EXPECT_TRUE(f.manager.hasImmediateInstallHandler());

        // A check the user asks for installs and relaunches instead of checking; the step stays.
        f.controller->calls.clear();
        f.manager.checkForUpdates();
        f.manager.checkForUpdates();
        // Each visible check runs the stored handler once (two checks, two installs), makes no
        // controller call, and keeps the handler.
        EXPECT_EQ(f.installs, 2);
        EXPECT_TRUE(f.controller->calls.isEmpty());
        EXPECT_TRUE(f.manager.isWillInstallUpdateOnQuit());
    }
    {
        Fixture f;
        f.manager.checkForUpdates();
        f.stageUpdate();
        EXPECT_EQ(f.installs, 1) << "during a check the user sees, it installs at once";
        EXPECT_TRUE(f.manager.isWillInstallUpdateOnQuit());
        // The handler ran at once, so none is kept.
        EXPECT_FALSE(f.manager.hasImmediateInstallHandler());
    }
}

TEST(UpdaterManager, RelaunchPermissionIsOptional)
{
    Fixture f;
    // By default the permission holds false; nullopt is a separate state, and setting it is kept
    // as given.
    EXPECT_EQ(f.manager.isRelaunchAuto(), std::optional<bool>(false));
    f.manager.setIsRelaunchAuto(std::nullopt);
    EXPECT_EQ(f.manager.isRelaunchAuto(), std::nullopt);
}
