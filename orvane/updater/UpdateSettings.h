#pragma once

#include "SettingsFile.h"

#include <QByteArray>
#include <QString>

// The updater's own settings, kept in the application's settings file beside the other settings
// (the feed address is Preferences' "api.update.feedurl"):
//   "updater.publicEDKey"                     base64 Ed25519 public key (build-time default)
//   "updater.automaticallyChecksForUpdates"   scheduled checks on or off (default off)
//   "updater.automaticallyDownloadsUpdates"   silent checks download and stage updates (default off)
//   "updater.lastCheckAt"                     whole Unix seconds of the last check
//   "updater.installedBuildFloor"             the highest build an update ever installed; no file
//                                             older than it is installed again
class UpdateSettings
{
public:
    static constexpr char publicKeyKey[] = "updater.publicEDKey";
    static constexpr char automaticallyChecksKey[] = "updater.automaticallyChecksForUpdates";
    static constexpr char automaticallyDownloadsKey[] = "updater.automaticallyDownloadsUpdates";
    static constexpr char lastCheckAtKey[] = "updater.lastCheckAt";
    static constexpr char buildFloorKey[] = "updater.installedBuildFloor";

    // Over the application's settings file; tests may name another.
    explicit UpdateSettings(QString settingsFile = QString());

    // The raw 32-byte public key; empty when the stored text is not a valid key.
    QByteArray publicKey() const;
    void setPublicKey(const QByteArray &rawKey);

    bool automaticallyChecks() const { return file().read<bool>(automaticallyChecksKey, false); }
    void setAutomaticallyChecks(bool on) { file().write(automaticallyChecksKey, on); }
    bool automaticallyDownloads() const { return file().read<bool>(automaticallyDownloadsKey, false); }
    void setAutomaticallyDownloads(bool on) { file().write(automaticallyDownloadsKey, on); }
    qint64 lastCheckAt() const { return file().read<qint64>(lastCheckAtKey, 0); }
    void setLastCheckAt(qint64 seconds) { file().write(lastCheckAtKey, seconds); }
    // Empty until an update was installed.
    QString buildFloor() const { return file().read<QString>(buildFloorKey, QString()); }
    // Raises the floor to `build`; a lower build leaves it as it is.
    void raiseBuildFloor(const QString &build);

private:
    // Opened afresh for every read and write, so that what another process saved is seen.
    SettingsFile file() const { return SettingsFile(m_file); }

    QString m_file;
};
