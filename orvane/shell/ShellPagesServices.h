#pragma once

#include "PagesServices.h"

class UpdaterManager;

// The pages' services as the running application provides them: the shell's software updater
// (update flags and the user-visible check), bringing the shell's windows to the front, and the
// housekeeping's handling of a check-in answer; everything else as PagesServices does it.
// Installed by the application as the shared PagesServices.
class ShellPagesServices final : public PagesServices
{
    Q_OBJECT
public:
    explicit ShellPagesServices(QObject *parent = nullptr);

    bool isUpdateAvailable() const override;
    bool isWillInstallUpdateOnQuit() const override;
    bool isUpdateSessionInProgress() const override;
    void checkForUpdates() override;
    void activateApplication() override;
    void handleCheckin(const std::optional<Device> &device, const DeviceCompletion &then) override;

private:
    UpdaterManager *updater() const;

    mutable bool m_observingUpdater = false;
};
