#pragma once

#include "Device.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the library and settings pages ask of the shell above them: the software updater, bringing
// the application to the front, the housekeeping's check-in handling and quitting.
// The pages reach the engine, the folder chooser and the service through those managers' own
// shared instances. The shell's part does little here and is overridden by the shell, which
// installs its own services with Shared<PagesServices>::replace(). Tests record through a
// subclass. GUI thread only.
class PagesServices : public QObject
{
    Q_OBJECT
public:
    using DeviceCompletion = std::function<void(const std::optional<Device> &device)>;

    static PagesServices *shared();

    explicit PagesServices(QObject *parent = nullptr);

    // --- The shell's part: no updater and no windows of its own without it ------------------
    virtual bool isUpdateAvailable() const { return false; }
    virtual bool isWillInstallUpdateOnQuit() const { return false; }
    // A check, download or installation of an update is under way.
    virtual bool isUpdateSessionInProgress() const { return false; }
    // The check the user asked for (installs at once an update held for quitting).
    virtual void checkForUpdates();
    // Brings the application's windows to the front.
    virtual void activateApplication() {}
    // Takes a check-in answer (none when the check-in failed) as the housekeeping does, then runs
    // `then` with it, in every case.
    virtual void handleCheckin(const std::optional<Device> &device, const DeviceCompletion &then);

    // --- Quitting ---------------------------------------------------------------------------
    virtual void quit();

signals:
    // One of the update flags above changed.
    void updateStateChanged();
};
