#pragma once

#include "PagesServices.h"
#include "RecordingExternalOpener.h"
#include "Shared.h"

#include <QStringList>

// Installed as the shared PagesServices for its lifetime. Stands in for the shell above the pages:
// records the calls that go up to it (updates, activation, the check-in handling, quitting) and,
// through the recording opener it installs, the links and folders the pages open ("open " and the
// address); lets a test set the update flags.
class RecordingPagesServices final : public PagesServices
{
public:
    RecordingPagesServices()
    {
        Shared<PagesServices>::replace(this);
        opener.onLaunch = [this](const QUrl &url) { calls << u"open " + url.toString(); };
    }
    ~RecordingPagesServices() override { Shared<PagesServices>::reset(); }

    QStringList calls;
    RecordingExternalOpener opener;
    int count(const QString &name) const { return int(calls.count(name)); }

    bool updateAvailable = false, willInstallOnQuit = false, inProgress = false;
    void setUpdateState(bool available, bool willInstall, bool progress)
    {
        updateAvailable = available;
        willInstallOnQuit = willInstall;
        inProgress = progress;
        emit updateStateChanged();
    }

    bool isUpdateAvailable() const override { return updateAvailable; }
    bool isWillInstallUpdateOnQuit() const override { return willInstallOnQuit; }
    bool isUpdateSessionInProgress() const override { return inProgress; }
    void checkForUpdates() override { calls << QStringLiteral("checkForUpdates"); }
    void activateApplication() override { calls << QStringLiteral("activateApplication"); }
    void handleCheckin(const std::optional<Device> &device, const DeviceCompletion &then) override
    {
        calls << QStringLiteral("handleCheckin");
        then(device);
    }
    void quit() override { calls << QStringLiteral("quit"); }
};
