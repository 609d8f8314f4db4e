/*
 * Runs update sessions: a feed read, an offer, a download, verification on a worker thread, then
 * installation in place, staging or a hand-over to the user. m_generation tags each session. Every
 * asynchronous answer carries the number it started with and is dropped once endSession or a newer
 * session has raised it. m_visible decides whether dialogs appear and m_confirmed whether the user
 * agreed. m_staged holds a verified silent download waiting for quit or a relaunch, and
 * m_failedItem stops silent checks from fetching a refused item again.
 */
#include "UpdateEngine.h"

#include "AppPaths.h"
#include "Appcast.h"
#include "Clock.h"
#include "DesktopUpdateActions.h"
#include "Dispatch.h"
#include "Logging.h"
#include "UpdateActions.h"
#include "UpdateDownloader.h"
#include "ServiceAddress.h"
#include "UpdateFeedReader.h"
#include "UpdateInstaller.h"
#include "UpdateVerifier.h"
#include "UpdaterDelegate.h"
#include "WidgetUpdateDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

QString currentVersion()
{
    return QStringLiteral(ORVANE_VERSION);
}

QString currentBuild()
{
    return QStringLiteral(ORVANE_BUILD_NUMBER);
}

QString downloadFolder()
{
    return AppPaths::cacheDir() + QStringLiteral("/updates");
}

} // namespace

UpdateEngine::UpdateEngine(std::unique_ptr<UpdateDialogs> dialogs, std::unique_ptr<UpdateActions> actions,
                           const UpdateSettings &settings, QObject *parent)
    : UpdateController(parent)
    , m_dialogs(std::move(dialogs))
    , m_actions(std::move(actions))
    , m_settings(settings)
    , m_network(new QNetworkAccessManager(this))
{
    // Ticks only poll; onScheduleTick decides whether a check is due.
    connect(&m_schedule, &SchedulerTimer::timeout, this, &UpdateEngine::onScheduleTick);
    // An update staged by a silent check goes in when the application quits.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // At quit, the staged file is installed unless an installation is already running or
            // the delegate forbids automatic updates.
            if (m_staged && !m_installing && allowsAutomaticUpdates())
                installStagedUpdate();
        });
}

UpdateEngine::~UpdateEngine()
{
    // Raising the generation makes any answer still arriving, including one the abort delivers,
    // find a stale session.
    ++m_generation;
    if (m_feedReply)
        m_feedReply->abort();
    // Deleted while the engine is still whole; the downloader's destructor removes a partial file.
    delete m_downloader;
}

std::unique_ptr<UpdateEngine> UpdateEngine::makeDefault()
{
    return std::make_unique<UpdateEngine>(std::make_unique<WidgetUpdateDialogs>(), std::make_unique<DesktopUpdateActions>());
}

void UpdateEngine::start()
{
    // Downloads of an earlier run that never got installed.
    QDir folder(downloadFolder());
    // Only names with the downloader's prefix are removed. A staged file from an earlier run is
    // among them, since staging is kept only in memory.
    for (const QString &name : folder.entryList({QStringLiteral("download-*")}, QDir::Files))
        folder.remove(name);
    m_schedule.start(scheduleTickMs);
}

void UpdateEngine::onScheduleTick()
{
    // Starts a silent check only when automatic checks are on, no session runs, a key exists and
    // scheduledCheckInterval has passed since the last recorded check. beginSession records that
    // time even when the check fails, so failures also wait a full interval.
    if (automaticallyChecksForUpdates() && !m_inProgress && canUpdate()
        && Clock::shared()->hasElapsed(m_settings.lastCheckAt(), scheduledCheckInterval))
        checkForUpdatesInBackground();
}

bool UpdateEngine::canUpdate() const
{
    // Without a public key no download could ever pass verification.
    return !m_settings.publicKey().isEmpty();
}

void UpdateEngine::noteNotUpdatable()
{
    // Logged once per engine, however many checks are refused.
    if (!m_saidNotUpdatable)
        qCInfo(lcShell) << "updater: this build has no update signing key and does not update itself";
    m_saidNotUpdatable = true;
}

bool UpdateEngine::allowsAutomaticUpdates() const
{
    // With no delegate, automatic updates are allowed.
    return !delegate() || delegate()->allowsAutomaticUpdates();
}

void UpdateEngine::checkForUpdates()
{
    if (!canUpdate()) {
        // Nothing could ever be verified: say so now rather than after a whole download.
        noteNotUpdatable();
        m_dialogs->showError(UpdateDialogs::Error::NotUpdatable);
        return;
    }
    if (m_inProgress) {
        // The running session shows its outcome from now on, and asks before installing.
        m_visible = true;
        return;
    }
    // A verified file is already waiting, so the user is offered it without another feed read.
    if (m_staged) {
        offerStaged();
        return;
    }
    beginSession(true);
}

void UpdateEngine::checkForUpdatesInBackground()
{
    if (!canUpdate()) {
        noteNotUpdatable();
        return;
    }
    // A silent check while a session runs is dropped rather than starting a second session.
    if (!m_inProgress)
        beginSession(false);
}

bool UpdateEngine::automaticallyChecksForUpdates() const
{
    return m_settings.automaticallyChecks();
}

void UpdateEngine::setAutomaticallyChecksForUpdates(bool on)
{
    m_settings.setAutomaticallyChecks(on);
}

bool UpdateEngine::automaticallyDownloadsUpdates() const
{
    return m_settings.automaticallyDownloads();
}

void UpdateEngine::setAutomaticallyDownloadsUpdates(bool on)
{
    m_settings.setAutomaticallyDownloads(on);
}

QUrl UpdateEngine::currentFeedUrl() const
{
    return delegate() ? delegate()->feedUrl() : ServiceAddress::defaultFeedUrl();
}

void UpdateEngine::setInProgress(bool on)
{
    // The signal fires only on a real change.
    if (m_inProgress == on)
        return;
    m_inProgress = on;
    emit sessionInProgressChanged();
}

void UpdateEngine::beginSession(bool visible)
{
    // The new generation ties this feed read's answer to this session.
    const quint64 generation = ++m_generation;
    m_visible = visible;
    m_confirmed = false;
    setInProgress(true);
    // Recorded before the request, so a failed check also counts for scheduling.
    m_settings.setLastCheckAt(Clock::shared()->now());

    const QUrl url = currentFeedUrl();
    // A refused address ends the session through fail, which shows an error only to a user who
    // asked.
    if (!ServiceAddress::isAcceptableFromService(url)) {
        fail(UpdateDialogs::Error::FeedRefused, QStringLiteral("the feed address is not https: refused"));
        return;
    }
    m_feedReply = UpdateFeedReader::read(m_network, url, this, [this, generation](const UpdateFeedReader::FeedRead &read) {
        onFeedRead(read, generation);
    });
}

void UpdateEngine::endSession()
{
    ++m_generation; // late answers of this session are ignored
    m_feedReply = nullptr;
    if (m_downloader) {
        m_downloader->deleteLater();
        m_downloader = nullptr;
    }
    setInProgress(false);
}

void UpdateEngine::onFeedRead(const UpdateFeedReader::FeedRead &read, quint64 generation)
{
    if (generation != m_generation)
        return;
    m_feedReply = nullptr;
    if (!read.feed) {
        fail(read.error, read.feed.error());
        return;
    }
    // The newest item whose build is above the running build, if any.
    auto item = read.feed->newestNewerThan(currentBuild());
    // The feed's word only spares a useless download: the file itself says what it is before
    // it is installed.
    if (item && !UpdateInstaller::isNewerThanRunning(BuildIdentity{item->version, item->build})) {
        qCWarning(lcShell) << "updater: the feed's newest build carries an older version; it is not offered";
        item.reset();
    }
    if (!item) {
        if (delegate())
            delegate()->didNotFindUpdate();
        if (m_visible)
            m_dialogs->showUpToDate(currentVersion());
        endSession();
        return;
    }
    if (delegate())
        delegate()->didFindValidUpdate(*item);
    offer(*item);
}

void UpdateEngine::offer(const AppcastItem &item)
{
    const bool inPlace = !UpdateInstaller::runningAppImage().isEmpty();
    if (m_visible) {
        // Captured, not raised: the answer belongs to this session. The QPointer covers an engine
        // destroyed while the dialog is open.
        const quint64 generation = m_generation;
        QPointer<UpdateEngine> self(this);
        m_dialogs->askToInstall(item, currentVersion(), inPlace, [self, item, generation](bool install) {
            if (!self || generation != self->m_generation)
                return;
            if (install) {
                self->m_confirmed = true;
                self->download(item);
            } else {
                self->endSession();
            }
        });
        return;
    }
    // Silently, only an AppImage can take an update by itself, only while the user lets updates
    // come by themselves, and not one whose installation failed already; others just learn of it.
    if (inPlace && automaticallyDownloadsUpdates() && allowsAutomaticUpdates() && !(m_staged && m_staged->item == item)
        && m_failedItem != item)
        download(item);
    else
        endSession();
}

void UpdateEngine::offerStaged()
{
    const quint64 generation = ++m_generation;
    m_visible = true;
    m_confirmed = false;
    setInProgress(true);
    QPointer<UpdateEngine> self(this);
    m_dialogs->askToInstall(m_staged->item, currentVersion(), true, [self, generation](bool install) {
        if (!self || generation != self->m_generation)
            return;
        if (install && self->m_staged) {
            self->m_confirmed = true;
            self->installNowAndRelaunch();
        } else {
            self->endSession();
        }
    });
}

void UpdateEngine::download(const AppcastItem &item)
{
    // The same item is already verified on disk, so it is installed from there without the
    // network.
    if (m_staged && m_staged->item == item) {
        install(item, m_staged->path, true);
        return;
    }
    const quint64 generation = m_generation;
    QPointer<UpdateEngine> self(this);
    // Cancelling ends the session; late answers then meet a raised generation.
    if (m_visible)
        m_dialogs->beginProgress([self, generation] {
            if (self && generation == self->m_generation)
                self->endSession(); // drops the downloader, which removes its file
        });
    m_downloader = new UpdateDownloader(m_network, this);
    connect(m_downloader, &UpdateDownloader::progress, this, [this](qint64 received, qint64 total) {
        if (m_visible)
            m_dialogs->updateProgress(received, total);
    });
    connect(m_downloader, &UpdateDownloader::finished, this, [this, item, generation](const QString &path, const QString &error) {
        onDownloaded(item, path, error, generation);
    });
    // start can report a failure before returning, which reaches onDownloaded at once with an
    // empty path.
    m_downloader->start(item.url, item.length, downloadFolder());
}

void UpdateEngine::onDownloaded(const AppcastItem &item, const QString &path, const QString &error, quint64 generation)
{
    // A stale download's file has no further user, so it is removed.
    if (generation != m_generation) {
        if (!path.isEmpty())
            QFile::remove(path);
        return;
    }
    if (m_downloader) {
        m_downloader->deleteLater();
        m_downloader = nullptr;
    }
    if (path.isEmpty()) {
        fail(UpdateDialogs::Error::DownloadFailed, error);
        return;
    }
    // Copies are taken on the main thread; the worker lambda holds only these copies and a
    // QPointer.
    const QByteArray key = m_settings.publicKey();
    const QString floor = m_settings.buildFloor();
    // Whether it replaces the program or is handed to the user, the file itself must say that it
    // is newer: the feed's word is no proof.
    const bool replaces = !UpdateInstaller::runningAppImage().isEmpty();
    QPointer<UpdateEngine> self(this);
    Dispatch::global([self, item, path, key, floor, replaces, generation] {
        Verification verified;
        const auto verdict = UpdateVerifier::verify(path, item.length, item.signature, key);
        if (verdict != UpdateVerifier::Verdict::Valid) {
            verified.refusal = QStringLiteral("the download failed verification: %1")
                                   .arg(QLatin1String(UpdateVerifier::describe(verdict)));
        } else {
            // Read (or run) only now that the bytes are known to be signed.
            const QString refusal = replaces ? UpdateInstaller::checkFileVersion(path, floor).error()
                                             : UpdateInstaller::checkHandOverVersion(path, floor).error();
            if (!refusal.isEmpty()) {
                verified.refusal = refusal;
                // notNewer marks a version refusal, as distinct from a bad signature; only a
                // version refusal marks the item as failed.
                verified.notNewer = true;
            }
        }
        // Back on the main thread. If the engine is gone, the file is removed instead.
        Dispatch::main([self, item, path, verified, generation] {
            if (self)
                self->onVerified(item, path, verified, generation);
            else
                QFile::remove(path);
        });
    });
}

void UpdateEngine::onVerified(const AppcastItem &item, const QString &path, const Verification &verified,
                              quint64 generation)
{
    // The file is removed whether the answer is stale or refused; only a current refusal is
    // reported.
    if (generation != m_generation || !verified.refusal.isEmpty()) {
        QFile::remove(path);
        if (generation != m_generation)
            return;
        // A file that is not newer stays refused: silent checks do not fetch it again.
        if (verified.notNewer)
            m_failedItem = item;
        fail(UpdateDialogs::Error::VerificationFailed, verified.refusal);
        return;
    }
    // The user already agreed, so the file is installed or handed over now rather than staged.
    if (m_visible && m_confirmed) {
        m_dialogs->endProgress();
        if (UpdateInstaller::runningAppImage().isEmpty())
            handOver(item, path);
        else
            install(item, path, true);
        return;
    }
    // A silent download is staged; a user who started a check meanwhile is asked first.
    const bool ask = m_visible;
    // A newer staged file replaces the previous one, and the previous one's file is removed.
    if (m_staged && m_staged->path != path)
        QFile::remove(m_staged->path);
    m_staged = Staged{item, path};
    // The download session ends before offerStaged opens a new one with its own generation.
    endSession();
    if (delegate()) {
        QPointer<UpdateEngine> self(this);
        // The delegate gets a callback that installs the staged file at once and relaunches.
        delegate()->willInstallUpdateOnQuit(item, [self] {
            if (self)
                self->installNowAndRelaunch();
        });
    }
    if (ask)
        offerStaged();
}

void UpdateEngine::installNowAndRelaunch()
{
    // Only one installation runs at a time.
    if (m_installing)
        return;
    if (m_staged) {
        // Ending the running check makes its late answers stale.
        if (m_inProgress)
            endSession(); // installing what is staged beats a check under way
        // A fresh generation for the installation session, whether or not a check was ended.
        ++m_generation;
        m_visible = true;
        setInProgress(true);
        install(m_staged->item, m_staged->path, true);
    } else if (!m_installedImage.isEmpty()) {
        // The image was replaced earlier without a relaunch, for example at quit, so only the
        // relaunch is left.
        m_actions->relaunch(m_installedImage); // installed already; only the relaunch is left
    }
}

void UpdateEngine::install(const AppcastItem &item, const QString &path, bool relaunch)
{
    const QString target = UpdateInstaller::runningAppImage();
    // When not running as an AppImage, the verified file goes to the user instead.
    if (target.isEmpty()) {
        handOver(item, path);
        return;
    }
    const QByteArray key = m_settings.publicKey();
    // Set until onInstalled runs. It blocks installNowAndRelaunch and the install at quit while
    // the worker replaces the image.
    m_installing = true;
    QPointer<UpdateEngine> self(this);
    const QString floor = m_settings.buildFloor();
    Dispatch::global([self, item, path, target, key, floor, relaunch] {
        Result<BuildIdentity> installed = UpdateInstaller::replaceAppImage(path, target, item, key, floor);
        // Guarantees every failure carries a reason for the log and the dialog.
        if (!installed && installed.error().isEmpty())
            installed = Failure{QStringLiteral("unknown failure")};
        Dispatch::main([self, item, path, target, installed, relaunch] {
            if (self)
                self->onInstalled(item, path, target, installed, relaunch);
        });
    });
}

void UpdateEngine::onInstalled(const AppcastItem &item, const QString &path, const QString &target,
                               const Result<BuildIdentity> &installed, bool relaunch)
{
    // An installation is never superseded: its outcome is followed through whatever happened.
    m_installing = false;
    if (!installed) {
        // A failed installation is dropped, staged or not: later checks do not repeat it, and
        // silent ones do not fetch it again.
        QFile::remove(path);
        if (m_staged && m_staged->path == path)
            m_staged.reset();
        m_failedItem = item;
        if (delegate())
            delegate()->didFailToInstallUpdate();
        fail(UpdateDialogs::Error::InstallFailed, installed.error());
        return;
    }
    // After a successful installation the download file is removed and nothing stays staged.
    QFile::remove(path);
    m_staged.reset();
    m_installedImage = target;
    // Raising the floor makes later checks refuse any file whose build is at or below this one.
    m_settings.raiseBuildFloor(installed->build);
    qCInfo(lcShell).noquote() << "updater: build" << installed->build << "is installed";
    endSession();
    if (relaunch)
        m_actions->relaunch(target);
}

bool UpdateEngine::installStagedUpdate()
{
    if (!m_staged)
        return false;
    const QString target = UpdateInstaller::runningAppImage();
    // Runs on the calling thread with no dispatch, so it finishes before the quit handler returns.
    const Result<BuildIdentity> installed = target.isEmpty()
        ? Failure{QStringLiteral("not an AppImage")}
        : UpdateInstaller::replaceAppImage(m_staged->path, target, m_staged->item, m_settings.publicKey(),
                                           m_settings.buildFloor());
    if (!installed) {
        qCWarning(lcShell) << "updater: the staged update was not installed:" << installed.error();
        // On failure the staged file is kept, and the caller learns of it through false.
        return false;
    }
    QFile::remove(m_staged->path);
    m_staged.reset();
    m_installedImage = target;
    m_settings.raiseBuildFloor(installed->build);
    return true;
}

void UpdateEngine::handOver(const AppcastItem &item, const QString &path)
{
    // On success, dest is where the file was saved for the user; the folder containing it is
    // opened afterwards.
    const Result<QString> dest = UpdateInstaller::handOver(path, item);
    if (!dest) {
        QFile::remove(path);
        fail(UpdateDialogs::Error::InstallFailed, dest.error());
        return;
    }
    qCInfo(lcShell) << "updater: the verified update was saved for the user to install";
    endSession();
    m_actions->openFolder(QFileInfo(*dest).absolutePath());
}

void UpdateEngine::fail(UpdateDialogs::Error error, const QString &detail)
{
    qCWarning(lcShell).noquote() << "updater:" << detail;
    // Dialogs are touched only in a visible session; a silent failure is only logged.
    if (m_visible) {
        m_dialogs->endProgress();
        m_dialogs->showError(error);
    }
    // Every failure ends the session, so late answers from it are ignored.
    endSession();
}
