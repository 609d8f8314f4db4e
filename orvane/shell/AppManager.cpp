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

#include <algorithm>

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
    // An idle install that fails leaves the process running: the next launch shows its popover.
    connect(m_updaterManager, &UpdaterManager::installFailed, this, &AppManager::endSilentInstall);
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
    // After refused uploads the service is asked again only once the back-off has passed.
    if (m_uploadBackoffSeconds > 0 && !clock->hasElapsed(m_lastUploadFailedAt, m_uploadBackoffSeconds))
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
        if (device) {
            self->m_uploadBackoffSeconds = 0;
            return;
        }
        self->uploadFailed();
        // A failed upload does not count as sent: taking back the snapshot lets a later test send
        // it again. A snapshot stored since (a check-in) stays.
        if (self->m_storedGeneration == sent)
            self->setStoredPreferences(previous);
    });
}

void AppManager::uploadFailed()
{
    // One line per run of refusals, however long it lasts.
    if (m_uploadBackoffSeconds == 0)
        qCInfo(lcShell) << "housekeeping: the settings upload failed; it is sent again later, less and less often";
    m_uploadBackoffSeconds = std::clamp<qint64>(m_uploadBackoffSeconds * 2, 2 * preferencesTestIntervalSeconds,
                                                maxUploadBackoffSeconds);
    m_lastUploadFailedAt = Clock::shared()->now();
}

void AppManager::installIfIdle()
{
    const AppDelegate *delegate = AppDelegate::shared();
    if (!delegate)
        return;
    // Idle time is measured on the monotonic clock: setting the wall clock back (or forward)
    // neither shortens nor lengthens the 45 idle minutes.
    const std::optional<qint64> inactiveSince = delegate->resignActiveMonotonicMs();
    if (!inactiveSince)
        return;
    const qint64 idleSeconds = Clock::roundToSeconds(Clock::shared()->monotonicMs() - *inactiveSince);
    if (idleSeconds <= idleInstallAfterSeconds)
        return;
    if (!m_updaterManager->isWillInstallUpdateOnQuit() || !m_updaterManager->isRelaunchAuto().value_or(false))
        return;
    // Installing by itself is what "Update automatically" allows; with it off nothing goes in.
    if (!m_prefs->isUpdatesAutomatically())
        return;
    // Armed once per inactive period: the queued step installs and relaunches; should the
    // installation fail, it is not started again every second (nor every 3 s).
    if (m_installArmedFor == inactiveSince)
        return;
    m_installArmedFor = inactiveSince;
    qCInfo(lcShell) << "housekeeping: installing the waiting update while idle";
    m_isSilentInstallUnderWay = true;
    m_prefs->setIsLaunchSilently(true); // the relaunched application shows no popover
    Dispatch::after(installDelayMs, this, [this] {
        if (!m_updaterManager->installWaitingUpdate())
            endSilentInstall();
    });
}

void AppManager::endSilentInstall()
{
    if (!m_isSilentInstallUnderWay)
        return;
    m_isSilentInstallUnderWay = false;
    m_prefs->setIsLaunchSilently(false);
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
