/*
 * Each update query goes through updater(), which reaches the shared UpdaterManager and, on its
 * first call only, connects the manager's three change signals to updateStateChanged. The
 * remaining overrides hand a check-in answer to the shared AppManager or act on the application's
 * top-level windows.
 */
#include "ShellPagesServices.h"

#include "AppManager.h"
#include "UpdaterManager.h"

#include <QGuiApplication>
#include <QWindow>

ShellPagesServices::ShellPagesServices(QObject *parent)
    : PagesServices(parent)
{
}

UpdaterManager *ShellPagesServices::updater() const
{
    // The updater starts its controller when made: it is made by the housekeeping at start-up, and
    // observed from the first question on.
    UpdaterManager *manager = UpdaterManager::shared();
    // The flag is mutable so const getters can connect once; without it each query would add
    // another connection and updateStateChanged would fire once per connection. connect needs a
    // non-const receiver, hence the cast.
    if (!m_observingUpdater) {
        m_observingUpdater = true;
        auto *self = const_cast<ShellPagesServices *>(this);
        connect(manager, &UpdaterManager::isUpdateAvailableChanged, self, &PagesServices::updateStateChanged);
        connect(manager, &UpdaterManager::isWillInstallUpdateOnQuitChanged, self,
                &PagesServices::updateStateChanged);
        connect(manager, &UpdaterManager::isSessionInProgressChanged, self, &PagesServices::updateStateChanged);
    }
    return manager;
}

bool ShellPagesServices::isUpdateAvailable() const
{
    return updater()->isUpdateAvailable();
}

bool ShellPagesServices::isWillInstallUpdateOnQuit() const
{
    return updater()->isWillInstallUpdateOnQuit();
}

bool ShellPagesServices::isUpdateSessionInProgress() const
{
    return updater()->isSessionInProgress();
}

void ShellPagesServices::checkForUpdates()
{
    updater()->checkForUpdates();
}

void ShellPagesServices::activateApplication()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // Hidden windows are skipped, so only windows already on screen are raised and asked for
        // focus.
        if (window->isVisible()) {
            window->raise();
            window->requestActivate();
        }
    }
}

void ShellPagesServices::handleCheckin(const std::optional<Device> &device, const DeviceCompletion &then)
{
    AppManager::shared()->handleCheckin(device, then);
}
