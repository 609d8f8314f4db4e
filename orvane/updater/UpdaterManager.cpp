#include "UpdaterManager.h"

#include "Preferences.h"
#include "ServiceAddress.h"
#include "Shared.h"
#include "UpdateController.h"
#include "UpdateEngine.h"

#include <QJSEngine>

UpdaterManager *UpdaterManager::shared()
{
    return Shared<UpdaterManager>::instance([] { return std::make_unique<UpdaterManager>(UpdateEngine::makeDefault()); });
}

UpdaterManager *UpdaterManager::create(QQmlEngine *, QJSEngine *)
{
    UpdaterManager *m = shared();
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

UpdaterManager::UpdaterManager(std::unique_ptr<UpdateController> controller, QObject *parent)
    : QObject(parent)
    , m_controller(std::move(controller))
{
    m_controller->setParent(nullptr);
    m_controller->setDelegate(this);
    connect(m_controller.get(), &UpdateController::sessionInProgressChanged, this, &UpdaterManager::isSessionInProgressChanged);
    m_controller->start();
}

UpdaterManager::~UpdaterManager()
{
    m_controller->setDelegate(nullptr);
}

void UpdaterManager::checkForUpdates()
{
    m_isSilently = false;
    // The user took charge: the updater stops checking and downloading by itself until the next
    // silent check turns both on again.
    m_controller->setAutomaticallyChecksForUpdates(false);
    m_controller->setAutomaticallyDownloadsUpdates(false);
    m_controller->checkForUpdates();
}

bool UpdaterManager::installWaitingUpdate()
{
    if (!m_immediateInstallHandler)
        return false;
    // Installs the staged update and relaunches; the handler stays stored.
    auto handler = m_immediateInstallHandler;
    handler();
    return true;
}

void UpdaterManager::checkForUpdatesInBackground()
{
    m_isSilently = true;
    m_controller->setAutomaticallyChecksForUpdates(true);
    m_controller->setAutomaticallyDownloadsUpdates(true);
    m_controller->checkForUpdatesInBackground();
}

void UpdaterManager::setIsUpdateAvailable(bool value)
{
    if (m_isUpdateAvailable == value)
        return;
    m_isUpdateAvailable = value;
    emit isUpdateAvailableChanged();
}

bool UpdaterManager::isSessionInProgress() const
{
    return m_controller->sessionInProgress();
}

QUrl UpdaterManager::feedurl() const
{
    // As stored, so that an address the engine does not accept is refused with an error rather
    // than silently swapped for the default.
    const QString stored = Preferences::shared()->apiUpdateFeedUrl();
    return stored.isNull() ? ServiceAddress::defaultFeedUrl() : QUrl(stored, QUrl::StrictMode);
}

QUrl UpdaterManager::feedUrl() const
{
    return feedurl();
}

void UpdaterManager::didFindValidUpdate(const AppcastItem &)
{
    setIsUpdateAvailable(true);
}

void UpdaterManager::didNotFindUpdate()
{
    setIsUpdateAvailable(false);
}

void UpdaterManager::willInstallUpdateOnQuit(const AppcastItem &, std::function<void()> installNow)
{
    if (!m_isWillInstallUpdateOnQuit) {
        m_isWillInstallUpdateOnQuit = true;
        emit isWillInstallUpdateOnQuitChanged();
    }
    // Kept, never run here: the controller has asked the user already when the user is watching,
    // and otherwise only the idle install runs it.
    m_immediateInstallHandler = std::move(installNow);
}

void UpdaterManager::didFailToInstallUpdate()
{
    m_immediateInstallHandler = nullptr;
    if (m_isWillInstallUpdateOnQuit) {
        m_isWillInstallUpdateOnQuit = false;
        emit isWillInstallUpdateOnQuitChanged();
    }
    emit installFailed();
}

bool UpdaterManager::allowsAutomaticUpdates() const
{
    return Preferences::shared()->isUpdatesAutomatically();
}
