#pragma once

#include "Device.h"
#include "Refreshable.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Preferences;
class QQmlEngine;
class QJSEngine;
class UpdaterManager;

// The housekeeping with the service, run by the heartbeat once a second through refresh(): a
// device check-in every 6 hours, an upload of the user's settings when they changed (tested at
// most every 8 seconds, one upload at a time), and, after more than 45 idle minutes with a
// downloaded update waiting, the service allowing it and "Update automatically" on, a silent
// install and relaunch. It also
// handles every check-in answer (the heartbeat's, the language change's). GUI thread only.
class AppManager : public QObject, public Refreshable
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qint64 checkinIntervalSeconds = 21600;
    static constexpr qint64 preferencesTestIntervalSeconds = 8;
    // Strictly more than this many seconds of inactivity arm the install.
    static constexpr qint64 idleInstallAfterSeconds = 2700;
    static constexpr qint64 installDelayMs = 3000;
    // Refused settings uploads are tried again after 16 s, then twice as long each time, up to
    // an hour.
    static constexpr qint64 maxUploadBackoffSeconds = 3600;

    using CheckinFollowUp = std::function<void(const std::optional<Device> &device)>;

    static AppManager *shared();
    static AppManager *create(QQmlEngine *, QJSEngine *);

    // Observes "AppShouldRefresh". `updater` outlives this object.
    explicit AppManager(UpdaterManager *updater, QObject *parent = nullptr);

    // The housekeeping step: check-in, settings upload, idle install, each when it is due.
    Q_INVOKABLE void refresh() override;

    // Takes a check-in answer (none when the check-in failed): stores the device token, sets the
    // "token" cookie for the service's hosts, hands "nvAvl"/"rs" to the updater (and starts a
    // silent update check when an update is available and automatic updates are on), asks the
    // delegate to send again a push token the service has not taken yet; then runs `then` with
    // the same answer, in every case.
    void handleCheckin(const std::optional<Device> &device, const CheckinFollowUp &then);
    // Remembers the current settings snapshot as the one the service holds.
    void storeCurrentPreferences();

    qint64 lastCheckinAt() const { return m_lastCheckinAt; }
    qint64 lastUpdatePreferenceAt() const { return m_lastUpdatePreferenceAt; }
    bool isUpdatePreferenceInProgress() const { return m_isUpdatePreferenceInProgress; }
    const std::optional<QVariantMap> &storedPreferences() const { return m_storedPreferences; }

private:
    void checkinIfDue();
    void uploadPreferencesIfChanged();
    void installIfIdle();
    void uploadFailed();
    // The idle install did not end the process: the next launch is not a silent one.
    void endSilentInstall();
    void setStoredPreferences(const std::optional<QVariantMap> &snapshot);

    Preferences *m_prefs;
    UpdaterManager *m_updaterManager;
    qint64 m_lastCheckinAt = 0;
    qint64 m_lastUpdatePreferenceAt = 0;
    bool m_isUpdatePreferenceInProgress = false;
    std::optional<QVariantMap> m_storedPreferences;
    // Counts the snapshots stored, so that a failed upload only takes back its own.
    quint64 m_storedGeneration = 0;
    // The inactive period (its start) for which the install was armed: one attempt per period.
    std::optional<qint64> m_installArmedFor;
    bool m_isSilentInstallUnderWay = false;
    // 0 while uploads go through; otherwise the wait after the last refused one.
    qint64 m_uploadBackoffSeconds = 0;
    qint64 m_lastUploadFailedAt = 0;
};
