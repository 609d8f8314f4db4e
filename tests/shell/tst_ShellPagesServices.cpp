/*
 * Checks that ShellPagesServices passes a check-in answer to the shared AppManager before it runs
 * the caller's follow-up, and that its update flag and updateStateChanged signal follow the
 * UpdaterManager. The test installs stack-allocated managers as the shared instances and resets
 * them before they go out of scope.
 */
#include "QtPrinters.h"

#include "AppManager.h"
#include "RecordingUpdateController.h"
#include "ShellPagesServices.h"
#include "ShellTestScope.h"
#include "UpdaterManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// The pages' language change hands its check-in answer to the housekeeping, which stores what the
// answer carries before the follow-up runs; the update flags the pages show are the updater's.
TEST(ShellPagesServices, CheckinAnswersGoThroughTheHousekeepingAndTheUpdaterFlagsShow)
{
    ShellTestScope shell;
    auto *controller = new RecordingUpdateController;
    // The UpdaterManager takes ownership of the recording controller through the unique_ptr, so
    // the raw pointer must not be deleted here.
    UpdaterManager updater{std::unique_ptr<UpdateController>(controller)};
    Shared<UpdaterManager>::replace(&updater);
    AppManager manager(&updater);
    Shared<AppManager>::replace(&manager);
    shell.prefs->setIsUpdatesAutomatically(false);

    ShellPagesServices services;
    EXPECT_FALSE(services.isUpdateAvailable());
    QSignalSpy changed(&services, &PagesServices::updateStateChanged);

    const Device device(QVariantMap{{QStringLiteral("token"), QStringLiteral("token-1")},
                                    {QStringLiteral("nvAvl"), true}});
    int followUps = 0;
    // The follow-up reads the stored token itself, which pins the order: the answer is stored
    // first and the follow-up runs second.
    services.handleCheckin(device, [&](const std::optional<Device> &answer) {
        ++followUps;
        EXPECT_EQ(answer->token, device.token);
        EXPECT_EQ(shell.prefs->deviceToken(), QStringLiteral("token-1")) << "stored before the follow-up";
    });
    EXPECT_EQ(followUps, 1);
    EXPECT_TRUE(services.isUpdateAvailable());
    // GE rather than EQ allows more than one emission while the flag turns on.
    EXPECT_GE(changed.count(), 1);

    // A nullopt answer stands for a failed check-in; the follow-up still runs, with an empty
    // optional.
    services.handleCheckin(std::nullopt, [&](const std::optional<Device> &answer) {
        ++followUps;
        EXPECT_FALSE(answer);
    });
    EXPECT_EQ(followUps, 2) << "a failed check-in still runs the follow-up";

    // These resets must come before the stack managers are destroyed, or the shared slots would
    // point at dead objects.
    Shared<AppManager>::reset();
    Shared<UpdaterManager>::reset();
}
