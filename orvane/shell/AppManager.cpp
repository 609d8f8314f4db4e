#include "AppManager.h"

#include "AppDelegate.h"
#include "AppNotificationCenter.h"
#include "Clock.h"
#include "Dispatch.h"
#include "Logging.h"
#include "Network.h"
#include "Preference.h"
#include "Preferences.h"
#include "ServiceAddress.h"
#include "Shared.h"
#include "UpdaterManager.h"

#include <QJSEngine>
#include <QPointer>

AppManager *AppManager::shared()
{
    return Shared<AppManager>::instance([] { return std::make_unique<AppManager>(UpdaterManager::shared()); });
}

AppManager *AppManager::create(QQmlEngine *, QJSEngine *)
{
    AppManager *m = shared();
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

AppManager::AppManager(UpdaterManager *updater, QObject *parent)
    : QObject(parent)
    , m_prefs(Preferences::shared())
    , m_updaterManager(updater)
{
    AppNotificationCenter::shared()->observe(QString::fromLatin1(NotificationName::AppShouldRefresh), this,
                                             [this](const QVariantMap &) { refresh(); });
}

void AppManager::refresh()
{
    checkinIfDue();
    uploadPreferencesIfChanged();
    installIfIdle();
}

void AppManager::checkinIfDue()
{
    const Clock *clock = Clock::shared();
    if (!clock->hasElapsed(m_lastCheckinAt, checkinIntervalSeconds))
        return;
    // Stamped before sending: a failed check-in is tried again only at the next interval.
    m_lastCheckinAt = clock->now();
    // The answer stores the snapshot the check-in carried, not the one current when it arrives:
    // a setting changed while the check-in was out is then still uploaded.
    const QVariantMap carried = Preference(*m_prefs).toDictionary();
    QPointer<AppManager> self(this);
    Network::checkinDevice(0, [self, carried](const std::optional<Device> &device) {
        if (!self)
            return;
        self->handleCheckin(device, [self, carried](const std::optional<Device> &) {
            if (self)
                self->setStoredPreferences(carried);
        });
    });
}

void AppManager::uploadPreferencesIfChanged()
{
    const Clock *clock = Clock::shared();
    if (!clock->hasElapsed(m_lastUpdatePreferenceAt, preferencesTestIntervalSeconds) || m_isUpdatePreferenceInProgress)
        return;
    m_lastUpdatePreferenceAt = clock->now();
    // Until a check-in answer has been handled the check-in itself carries the settings.
    if (!m_storedPreferences)
        return;
    const QVariantMap current = Preference(*m_prefs).toDictionary();
    if (current == *m_storedPreferences)
        return;

    const std::optional<QVariantMap> previous = m_storedPreferences;
    m_isUpdatePreferenceInProgress = true;
    setStoredPreferences(current);
    const quint64 sent = m_storedGeneration;
    QPointer<AppManager> self(this);
    Network::uploadPreferences(current, [self, previous, sent](const std::optional<Device> &device) {
        if (!self)
            return;
        self->m_isUpdatePreferenceInProgress = false;
        // A failed upload does not count as sent: taking back the snapshot lets the next test
        // (8 s after this one) send it again. A snapshot stored since (a check-in) stays.
        if (!device && self->m_storedGeneration == sent) {
            qCInfo(lcShell) << "housekeeping: the settings upload failed; it is sent again at the next test";
            self->setStoredPreferences(previous);
        }
    });
}

void AppManager::installIfIdle()
{
    const AppDelegate *delegate = AppDelegate::shared();
    if (!delegate)
        return;
    const std::optional<qint64> resignActiveAt = delegate->resignActiveAt();
    if (!resignActiveAt)
        return;
    if (!Clock::shared()->hasElapsedStrictly(*resignActiveAt, idleInstallAfterSeconds))
        return;
    if (!m_updaterManager->isWillInstallUpdateOnQuit() || !m_updaterManager->isRelaunchAuto().value_or(false))
        return;
    // Armed once per inactive period: the queued check installs and relaunches; should the
    // installation fail, it is not started again every second (nor every 3 s).
    if (m_installArmedFor == resignActiveAt)
        return;
    m_installArmedFor = resignActiveAt;
    qCInfo(lcShell) << "housekeeping: installing the waiting update while idle";
    m_prefs->setIsLaunchSilently(true); // the relaunched application shows no popover
    UpdaterManager *updater = m_updaterManager;
    Dispatch::after(installDelayMs, this, [updater] { updater->checkForUpdates(); });
}

void AppManager::handleCheckin(const std::optional<Device> &device, const CheckinFollowUp &then)
{
    if (device) {
        if (device->token) {
            m_prefs->setDeviceToken(*device->token);
            for (const QString &host : ServiceAddress::cookieHosts())
                Network::setSessionCookie(host, QStringLiteral("/"), QStringLiteral("token"), *device->token);
        }
        if (device->nvAvl) {
            m_updaterManager->setIsUpdateAvailable(*device->nvAvl);
            m_updaterManager->setIsRelaunchAuto(device->rs);
            if (*device->nvAvl && m_prefs->isUpdatesAutomatically())
                m_updaterManager->checkForUpdatesInBackground();
        }
        // The service answered: a push token it has not taken yet is worth another try.
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->resendPushToken();
    }
    if (then)
        then(device);
}

void AppManager::storeCurrentPreferences()
{
    setStoredPreferences(Preference(*m_prefs).toDictionary());
}

void AppManager::setStoredPreferences(const std::optional<QVariantMap> &snapshot)
{
    m_storedPreferences = snapshot;
    ++m_storedGeneration;
}
