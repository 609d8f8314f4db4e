#pragma once

#include "AppcastItem.h"
#include "BuildIdentity.h"
#include "Result.h"
#include "Scheduler.h"
#include "UpdateController.h"
#include "UpdateDialogs.h"
#include "UpdateFeedReader.h"
#include "UpdateSettings.h"

#include <QPointer>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class UpdateActions;
class UpdateDownloader;

// The update controller for Linux. A check reads the appcast feed; an item with a higher build
// than ours is an update. A check the user asked for shows "up to date", "a new version is
// available" (install and relaunch, or later), the download progress and errors; a silent check
// shows nothing and, when automatic downloads are on and we run as an AppImage, downloads and
// verifies the update and keeps it to be installed on quit (or at once through the install-now
// step it hands to its delegate).
//
// Nothing is installed unverified: the download must have the announced length and carry a valid
// Ed25519 signature from the configured public key, and the copy put in place is verified again.
// Which release a file is comes from the signed file itself (it is asked with `--version`), not
// from the feed: only a file newer than the running build, and not older than any build installed
// before, replaces the program.
// A build without a public key does not update itself and says so at once. A check the user
// started always asks before installing, also when it joins a silent download or finds a staged
// update. A failed installation is dropped, not repeated.
// An AppImage ($APPIMAGE) is replaced atomically and relaunched; any other installation gets the
// verified file in the user's downloads folder, shown in the file manager, and is left untouched:
// only a file that says itself that it is newer (a Debian package by its control data, any other
// file asked with `--version`).
class UpdateEngine final : public UpdateController
{
    Q_OBJECT
public:
    // Scheduled checks: looked at hourly, run once a day while automatic checks are on.
    static constexpr qint64 scheduleTickMs = 3600'000;
    static constexpr qint64 scheduledCheckInterval = 86'400;

    UpdateEngine(std::unique_ptr<UpdateDialogs> dialogs, std::unique_ptr<UpdateActions> actions,
                 const UpdateSettings &settings = UpdateSettings(), QObject *parent = nullptr);
    ~UpdateEngine() override;

    // The engine of the running application: widget dialogs, real relaunch and file manager.
    static std::unique_ptr<UpdateEngine> makeDefault();

    void start() override;
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool on) override;
    bool sessionInProgress() const override { return m_inProgress; }

    // A verified update waits to be installed on quit.
    bool hasStagedUpdate() const { return m_staged.has_value(); }
    // Installs the staged update now, without relaunching (what quitting does).
    bool installStagedUpdate();

private:
    struct Staged
    {
        AppcastItem item;
        QString path;
    };

    void beginSession(bool visible);
    void endSession();
    void setInProgress(bool on);
    void onFeedRead(const UpdateFeedReader::FeedRead &read, quint64 generation);
    void offer(const AppcastItem &item);
    void offerStaged();
    bool canUpdate() const;
    void noteNotUpdatable();
    bool allowsAutomaticUpdates() const;
    void download(const AppcastItem &item);
    void onDownloaded(const AppcastItem &item, const QString &path, const QString &error, quint64 generation);
    // What the checks of a download found: nothing (it may go on) or why it is refused.
    struct Verification
    {
        QString refusal;
        bool notNewer = false; // signed, but not newer than what runs or was installed
    };
    void onVerified(const AppcastItem &item, const QString &path, const Verification &verified, quint64 generation);
    void install(const AppcastItem &item, const QString &path, bool relaunch);
    void onInstalled(const AppcastItem &item, const QString &path, const QString &target,
                     const Result<BuildIdentity> &installed, bool relaunch);
    void installNowAndRelaunch();
    void handOver(const AppcastItem &item, const QString &path);
    void fail(UpdateDialogs::Error error, const QString &detail);
    void onScheduleTick();
    QUrl currentFeedUrl() const;

    std::unique_ptr<UpdateDialogs> m_dialogs;
    std::unique_ptr<UpdateActions> m_actions;
    UpdateSettings m_settings;
    QNetworkAccessManager *m_network;
    SchedulerTimer m_schedule;
    QPointer<QNetworkReply> m_feedReply;
    UpdateDownloader *m_downloader = nullptr;
    quint64 m_generation = 0;
    bool m_inProgress = false;
    bool m_visible = false;
    // The user said yes to this session's update.
    bool m_confirmed = false;
    bool m_saidNotUpdatable = false;
    bool m_installing = false;
    std::optional<Staged> m_staged;
    std::optional<AppcastItem> m_failedItem;
    QString m_installedImage; // set once an update replaced the image
};
