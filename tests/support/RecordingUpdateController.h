/*
 * Fakes an update controller: each action and each setting change appends a short text to calls,
 * and the getters return public flags a test sets directly.
 */
#pragma once

#include "UpdateController.h"
#include "UpdaterDelegate.h"

#include <QStringList>

// An update controller that records what it is asked and lets a test play the controller's part
// towards its delegate.
class RecordingUpdateController final : public UpdateController
{
public:
    void start() override { calls << QStringLiteral("start"); }
    void checkForUpdates() override { calls << QStringLiteral("check"); }
    void checkForUpdatesInBackground() override { calls << QStringLiteral("background"); }
    bool automaticallyChecksForUpdates() const override { return autoChecks; }
    void setAutomaticallyChecksForUpdates(bool on) override
    {
        autoChecks = on;
        // Logs even an unchanged value; e.g. turning it on adds "autoChecks=on".
        calls << (on ? QStringLiteral("autoChecks=on") : QStringLiteral("autoChecks=off"));
    }
    bool automaticallyDownloadsUpdates() const override { return autoDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override
    {
        autoDownloads = on;
        calls << (on ? QStringLiteral("autoDownloads=on") : QStringLiteral("autoDownloads=off"));
    }
    bool sessionInProgress() const override { return inProgress; }

    // Exposes the base class's delegate() so a test can act towards it as the controller.
    UpdaterDelegate *owner() const { return delegate(); }

    QStringList calls;
    bool autoChecks = false;
    bool autoDownloads = false;
    bool inProgress = false;
};
