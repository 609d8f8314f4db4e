// test-options: timeout=180
#include "QtPrinters.h"
#include "AppPaths.h"
#include "FakeScheduler.h"
#include "FixtureService.h"
#include "FixtureUpdateFeed.h"
#include "Preferences.h"
#include "ServiceAddress.h"
#include "SettingsFile.h"
#include "TestUtil.h"
#include "UpdateActions.h"
#include "UpdateDownloader.h"
#include "UpdateDialogs.h"
#include "UpdateEngine.h"
#include "UpdateSettings.h"
#include "UpdateTestKit.h"
#include "UpdaterManager.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Error = UpdateDialogs::Error;

// Build numbers are plain integers here, so one above and one below the running build give a newer
// and an older release for every test.
const QString currentBuild = QStringLiteral(ORVANE_BUILD_NUMBER);
const QString newerBuild = QString::number(currentBuild.toLongLong() + 1);
const QString olderBuild = QString::number(currentBuild.toLongLong() - 1);

// What the user would have seen, in order; the answer to "a new version is available" is set by
// the test and given a moment later, as a person would.
class RecordingDialogs final : public UpdateDialogs
{
public:
    void showUpToDate(const QString &version) override { log << QStringLiteral("up to date ") + version; }
    // The answer is posted to the event loop, not called inline, so askToInstall returns to the
    // engine before the reply arrives. `install` is copied at ask time; changing it later only
    // affects later questions.
    void askToInstall(const AppcastItem &item, const QString &, bool inPlace, std::function<void(bool)> answer) override
    {
        log << QStringLiteral("ask ") + item.build + (inPlace ? QStringLiteral(" install") : QStringLiteral(" download"));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [answer, yes = install] { answer(yes); }, Qt::QueuedConnection);
    }
    void beginProgress(std::function<void()>) override { log << QStringLiteral("progress"); }
    // Only the last report is kept; a finished download should end with received equal to total.
    void updateProgress(qint64 received, qint64 total) override { lastProgress = {received, total}; }
    void endProgress() override {}
    void showError(Error error) override { errors << error; }

    bool install = true;
    QStringList log;
    QList<Error> errors;
    QPair<qint64, qint64> lastProgress;
};

// Paths are recorded instead of acted on, so tests can require that nothing was relaunched or
// opened.
class RecordingActions final : public UpdateActions
{
public:
    void relaunch(const QString &image) override { relaunched << image; }
    void openFolder(const QString &folder) override { opened << folder; }
    QStringList relaunched, opened;
};

// Writes the floor key straight to the settings file. A floor raised by one test, such as after a
// successful install, would otherwise make later tests refuse their update.
void clearFloor()
{
    SettingsFile(AppPaths::settingsFile()).write(UpdateSettings::buildFloorKey, QVariant());
}

// Hidden files count too, so a leftover dot-file in the cache or downloads folder still fails an
// emptiness check.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

class UpdateEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must run first: the base address, the feed URL and every request count come from the
        // started service.
        ASSERT_TRUE(service.start());
        // The fixture service is the base the user set, so its plain-http feed is accepted.
        qputenv(ServiceAddress::environmentVariable, service.baseUrl().toEncoded());
        // The key of this test's signer, so releases signed by `signer` verify and those signed by
        // any other key do not.
        settings.setPublicKey(signer.publicKey);
        setFeed(feed.feedUrl().toString());
        settings.setLastCheckAt(0);
        clearFloor();
        // Without APPIMAGE the engine takes the path for other installations and hands files to
        // the downloads folder. Tests wanting in-place replacement call installAppImage.
        qunsetenv("APPIMAGE");
        // Both folders start empty, so filesIn checks see only what this test produced.
        QDir(downloads()).removeRecursively();
        QDir(cacheFolder()).removeRecursively();
        makeManager();
    }
    void TearDown() override
    {
        // The manager goes first, so no session is still running while the feed, key and base
        // address are cleared beneath it.
        manager.reset();
        qunsetenv("APPIMAGE");
        setFeed(QString());
        settings.setPublicKey(QByteArray());
        qunsetenv(ServiceAddress::environmentVariable);
    }

    void makeManager()
    {
        // Ownership of both recorders passes to the UpdateEngine that UpdaterManager holds.
        // `dialogs` and `actions` stay non-owning pointers, valid until the manager is replaced.
        // Calling this again drops the old manager with its staged update and refused builds,
        // which is how looping tests start each case clean.
        auto d = std::make_unique<RecordingDialogs>();
        auto a = std::make_unique<RecordingActions>();
        dialogs = d.get();
        actions = a.get();
        manager = std::make_unique<UpdaterManager>(std::make_unique<UpdateEngine>(std::move(d), std::move(a)));
    }

    static void setFeed(const QString &url) { Preferences::shared()->setApiUpdateFeedUrl(url); }

    // An installed AppImage that updates replace; $APPIMAGE points at it.
    QString installAppImage()
    {
        // Owner read, write and execute only, as an installed AppImage would be; the successful
        // install is later checked to keep it executable.
        const QString path = apps.filePath(QStringLiteral("Orvane-x86_64.AppImage"));
        EXPECT_TRUE(writeFile(path, installed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // From here on the engine sees this file as the running AppImage to replace.
        qputenv("APPIMAGE", path.toLocal8Bit());
        return path;
    }

    FixtureUpdateFeed::Release release(const QString &build, const QByteArray &bytes)
    {
        // A correctly signed offer. The last field is the length to announce, which
        // BadSignatureOrLengthNeverInstalls sets 100 bytes off to break; here it is -1.
        return {build, QStringLiteral("9.") + build, QStringLiteral("Orvane-") + build + QStringLiteral(".AppImage"),
                bytes, signer.sign(bytes), -1};
    }

    // Waits with real events for up to 10 s; false on timeout lets ASSERT_TRUE(settle()) stop a
    // hung test at once.
    bool settle() { return waitUntil([&] { return !manager->isSessionInProgress(); }); }
    // Requests accumulate over a whole test, so later checks compare against counts taken earlier.
    int feedRequests() const { return int(service.requests(feed.feedPath()).size()); }
    int fileRequests() const { return int(service.requests(feed.filesPath()).size()); }
    static QString downloads() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }
    static QString cacheFolder() { return AppPaths::cacheDir() + QStringLiteral("/updates"); }

    FixtureService service;
    FixtureUpdateFeed feed{&service};
    TestSigner signer;
    UpdateSettings settings;
    QTemporaryDir apps;
    const QByteArray installed = imageBytes('o');
    // A signed program that says it is the newer build when asked, as a release does.
    const QByteArray update = programBytes(u"9." + newerBuild, newerBuild, 500'000);
    std::unique_ptr<UpdaterManager> manager;
    RecordingDialogs *dialogs = nullptr;
    RecordingActions *actions = nullptr;
};

} // namespace

// Each case first runs a silent check, which may only set the available flag, then a visible one
// answered "no", which must log either one question or "up to date". The flag starts opposite to
// the expected value, so the silent check must actually change it.
TEST_F(UpdateEngineTest, FindsOnlyANewerBuild)
{
    const struct
    {
        QStringList builds;
        bool available;
        QStringList visibleLog;
    } cases[] = {
        {{olderBuild, newerBuild}, true, {u"ask " + newerBuild + u" download"}},
        {{currentBuild}, false, {QStringLiteral("up to date " ORVANE_VERSION)}},
        {{olderBuild}, false, {QStringLiteral("up to date " ORVANE_VERSION)}},
        {{}, false, {QStringLiteral("up to date " ORVANE_VERSION)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.builds.join(u',').toStdString());
        feed.clear();
        for (const QString &b : c.builds)
            feed.offer(release(b, update));
        // Preset to the opposite result: a check that failed to update the flag would fail the
        // next assertion.
        manager->setIsUpdateAvailable(!c.available);

        manager->checkForUpdatesInBackground();
        ASSERT_TRUE(settle());
        EXPECT_EQ(manager->isUpdateAvailable(), c.available) << "silent check";

        // "No" keeps the visible check from downloading; with APPIMAGE unset, only a silent check
        // without a download remains as well.
        dialogs->install = false;
        dialogs->log.clear();
        manager->checkForUpdates();
        ASSERT_TRUE(settle());
        EXPECT_EQ(dialogs->log, c.visibleLog);
        EXPECT_TRUE(dialogs->errors.isEmpty());
    }
    EXPECT_EQ(fileRequests(), 0) << "nothing is downloaded without an AppImage or a yes";
}

// Every broken feed is tried with the available flag set both ways, so a failed check must neither
// set nor clear it.
TEST_F(UpdateEngineTest, BadFeedChangesNothing)
{
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));
    const struct
    {
        const char *name;
        QByteArray text;
        int status;
        Error error;
    } cases[] = {
        {"not XML", "this is not xml <<", 200, Error::FeedInvalid},
        {"a web page", "<html><body>Maintenance</body></html>", 200, Error::FeedInvalid},
        {"cut short", QByteArray("<?xml version=\"1.0\"?><rss><channel><item><sparkle:version>"), 200, Error::FeedInvalid},
        {"server error", "oops", 500, Error::CheckFailed},
        {"missing", "gone", 404, Error::CheckFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool available : {false, true}) {
            // A 200 answer serves the broken text as the feed; other statuses are scripted faults.
            // Each round makes two feed requests, one per check, and clearScripts drops what is
            // left before the next round.
            if (c.status == 200)
                feed.setFeedText(c.text);
            else
                service.script(feed.feedPath(), FixtureFault::answer(c.status, "text/plain", c.text), 2);
            manager->setIsUpdateAvailable(available);
            dialogs->errors.clear();

            manager->checkForUpdatesInBackground();
            ASSERT_TRUE(settle());
            manager->checkForUpdates();
            ASSERT_TRUE(settle());

            EXPECT_EQ(manager->isUpdateAvailable(), available);
            // Exactly one entry: the silent check reports its failure to nobody.
            EXPECT_EQ(dialogs->errors, QList<Error>{c.error}) << "shown once, for the visible check only";
            service.clearScripts();
        }
    }
    feed.setFeedText(QByteArray());
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_EQ(readFile(image), installed);
    // No update may be left waiting for quit after any failed feed.
    EXPECT_FALSE(manager->isWillInstallUpdateOnQuit());
}

TEST_F(UpdateEngineTest, BadSignatureOrLengthNeverInstalls)
{
    const TestSigner stranger;
    QByteArray altered = update;
    // One byte changed deep inside the file keeps the length right, so only signature verification
    // can catch it.
    altered[4242] = 'X';
    const struct
    {
        const char *name;
        FixtureUpdateFeed::Release release;
        Error error;
    } cases[] = {
        {"signed by another key", {newerBuild, QStringLiteral("9"), QStringLiteral("a.AppImage"), update, stranger.sign(update), -1}, Error::VerificationFailed},
        {"altered after signing", {newerBuild, QStringLiteral("9"), QStringLiteral("b.AppImage"), altered, signer.sign(update), -1}, Error::VerificationFailed},
        {"signature of a different file", {newerBuild, QStringLiteral("9"), QStringLiteral("c.AppImage"), update, signer.sign(installed), -1}, Error::VerificationFailed},
        {"longer than announced", {newerBuild, QStringLiteral("9"), QStringLiteral("d.AppImage"), update, signer.sign(update), update.size() - 100}, Error::DownloadFailed},
        {"shorter than announced", {newerBuild, QStringLiteral("9"), QStringLiteral("e.AppImage"), update, signer.sign(update), update.size() + 100}, Error::DownloadFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs both as an AppImage (replacement) and without one (hand-over), and
        // neither path may leave a file anywhere.
        for (bool appImage : {true, false}) {
            const QString image = installAppImage();
            if (!appImage)
                qunsetenv("APPIMAGE");
            feed.clear();
            feed.offer(c.release);
            dialogs->errors.clear();

            manager->checkForUpdates();
            ASSERT_TRUE(settle());

            EXPECT_EQ(dialogs->errors, QList<Error>{c.error});
            EXPECT_EQ(readFile(image), installed) << "the installed image is byte-identical";
            EXPECT_EQ(filesIn(apps.path()), QStringList{QStringLiteral("Orvane-x86_64.AppImage")});
            EXPECT_TRUE(actions->relaunched.isEmpty());
            EXPECT_TRUE(actions->opened.isEmpty());
            EXPECT_TRUE(filesIn(cacheFolder()).isEmpty()) << "a rejected download is removed";
            EXPECT_TRUE(filesIn(downloads()).isEmpty()) << "nothing is handed over";
        }
    }
}

// An answer that never ends is cut off at the length the feed declared: nothing is kept.
TEST_F(UpdateEngineTest, AnEndlessDownloadStopsAtTheDeclaredLength)
{
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));
    // The file route answers without ever ending; the download must stop at the announced length
    // and be discarded as failed.
    service.script(feed.filesPath(), FixtureFault::endless("application/octet-stream", update));

    manager->checkForUpdates();
    ASSERT_TRUE(settle());

    EXPECT_EQ(dialogs->errors, QList<Error>{Error::DownloadFailed});
    EXPECT_EQ(readFile(image), installed);
    EXPECT_TRUE(filesIn(cacheFolder()).isEmpty());
    EXPECT_TRUE(actions->relaunched.isEmpty());
    service.clearScripts();
}

// However long the feed says an update is, more than the ceiling is never asked for.
TEST_F(UpdateEngineTest, AnUpdateAnnouncedPastTheCeilingIsNotDownloaded)
{
    const QString image = installAppImage();
    // Announced at maximumBytes + 1 while the real file is small, so it must be refused from the
    // announcement alone, before any file request.
    feed.offer({newerBuild, QStringLiteral("9"), QStringLiteral("huge.AppImage"), update, signer.sign(update),
                UpdateDownloader::maximumBytes + 1});

    manager->checkForUpdates();
    ASSERT_TRUE(settle());

    EXPECT_EQ(dialogs->errors, QList<Error>{Error::DownloadFailed});
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_EQ(readFile(image), installed);
    EXPECT_TRUE(filesIn(cacheFolder()).isEmpty());
}

// checkRoom(length, available) accepts only a positive length up to maximumBytes that fits in the
// free space, equality included. 100 MiB fits in 100 MiB but not in 99 MiB, and an unknown free
// space of -1 refuses even 10 bytes.
TEST(UpdateDownloader, AsksOnlyForWhatFitsUnderTheCeilingAndOnTheDisk)
{
    // 1 << 20 is 1048576, well within int, then widened to qint64 before the multiplications.
    constexpr qint64 mib = 1 << 20;
    const struct
    {
        qint64 length, available;
        bool ok;
    } cases[] = {
        {100 * mib, 101 * mib, true},
        {100 * mib, 100 * mib, true},
        {100 * mib, 99 * mib, false},
        {UpdateDownloader::maximumBytes, 4096 * mib, true},
        {UpdateDownloader::maximumBytes + 1, 4096 * mib, false},
        {0, 4096 * mib, false},
        {-1, 4096 * mib, false},
        {10, -1, false}, // the free space is unknown
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateDownloader::checkRoom(c.length, c.available).ok(), c.ok) << c.length << " in " << c.available;
}

// An update file and the redirects of the feed and of the file obey the rule for addresses the
// service hands out: https, or plain http only on the base address the user set. A loopback
// server on another port is not that base.
TEST_F(UpdateEngineTest, UpdateFilesAndRedirectsStayOnAcceptableAddresses)
{
    const QString image = installAppImage();
    // A second loopback server on another port stands for an address other than the configured
    // base.
    FixtureService elsewhere;
    ASSERT_TRUE(elsewhere.start());
    FixtureUpdateFeed there(&elsewhere);
    const FixtureUpdateFeed::Release offered = release(newerBuild, update);
    there.offer(offered);
    const QByteArray fileThere = there.fileUrl(offered.fileName).toEncoded();
    // Routes on the base that answer with a redirect to the other server, one for the file and one
    // for the feed.
    service.addRoute("GET", QStringLiteral("/bounce/file"), [&](const FixtureRequest &) { return FixtureResponse::redirect(there.fileUrl(offered.fileName)); });
    service.addRoute("GET", QStringLiteral("/bounce/feed"), [&](const FixtureRequest &) { return FixtureResponse::redirect(there.feedUrl()); });

    // The feed names a file on the other server: that item is left out.
    feed.setFeedText(there.appcast());
    manager->checkForUpdates();
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs->log, QStringList{QStringLiteral("up to date " ORVANE_VERSION)});

    // The feed names a file on the base that redirects to the other server.
    dialogs->log.clear();
    // The other server's file address in its appcast is swapped for the base's bounce route. The
    // item then passes the feed's address rule, and only the redirect leads away.
    feed.setFeedText(there.appcast().replace(fileThere, service.url(QStringLiteral("/bounce/file")).toEncoded()));
    manager->checkForUpdates();
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs->errors, QList<Error>{Error::DownloadFailed});

    // The feed itself redirects to the other server.
    dialogs->errors.clear();
    // The feed address itself is now the bounce route, so the check fails at the redirect instead
    // of reading the other server's feed.
    setFeed(service.url(QStringLiteral("/bounce/feed")).toString());
    manager->checkForUpdates();
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs->errors, QList<Error>{Error::CheckFailed});

    // Shows the redirects are refused before being followed, not after a request was made.
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "nothing is asked of the other server";
    EXPECT_EQ(readFile(image), installed);
    EXPECT_TRUE(actions->relaunched.isEmpty());
}

// The build compared is the one the signed file says when asked, not the feed's: an old release
// offered again as "build 999999, version 99.0" stays out, silently and when the user asks, and
// so does a file older than the highest build installed before. A refused file is not fetched
// again by silent checks.
TEST_F(UpdateEngineTest, AnOldReleaseOfferedAsNewIsNeverInstalled)
{
    // Five above the update's own build, so a floor raised to it makes even the otherwise good
    // update too old.
    const QString higher = QString::number(newerBuild.toLongLong() + 5);
    const struct
    {
        const char *name;
        QByteArray file;
        QString floor;
    } cases[] = {
        {"the running build", programBytes(QStringLiteral(ORVANE_VERSION), currentBuild, 500'000), {}},
        {"an older build", programBytes(QStringLiteral("0.1"), olderBuild, 500'000), {}},
        {"older than the floor", update, higher},
        {"no answer", programBytes({}, {}, 500'000, "exit 1\n"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager per case; refused files seem to be remembered for later silent checks,
        // which would otherwise carry over between cases.
        makeManager();
        const QString image = installAppImage();
        clearFloor();
        if (!c.floor.isEmpty())
            settings.raiseBuildFloor(c.floor);
        feed.clear();
        // The feed claims build 999999 and version 99.0, so every feed-side check passes and only
        // the file's own answer can reject it.
        feed.offer({QStringLiteral("999999"), QStringLiteral("99.0"), QStringLiteral("Orvane-99.AppImage"), c.file,
                    signer.sign(c.file), -1});
        const int requestsBefore = fileRequests();

        manager->checkForUpdatesInBackground();
        ASSERT_TRUE(settle());
        // The silent check downloads the file once, since the build can only be learned by asking
        // the file.
        EXPECT_EQ(fileRequests(), requestsBefore + 1);
        EXPECT_FALSE(manager->isWillInstallUpdateOnQuit()) << "not staged";
        manager->checkForUpdatesInBackground();
        ASSERT_TRUE(settle());
        EXPECT_EQ(fileRequests(), requestsBefore + 1) << "not fetched again silently";

        dialogs->errors.clear();
        manager->checkForUpdates();
        ASSERT_TRUE(settle());
        EXPECT_EQ(dialogs->errors, QList<Error>{Error::VerificationFailed});
        // Emits aboutToQuit synchronously to run the quit-time install step; nothing was staged,
        // so the image must stay unchanged.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);

        EXPECT_EQ(readFile(image), installed);
        EXPECT_TRUE(actions->relaunched.isEmpty());
        EXPECT_TRUE(filesIn(cacheFolder()).isEmpty());
        // Refusing a file leaves the floor as it was: empty, or the raised value.
        EXPECT_EQ(settings.buildFloor(), c.floor);
    }
    clearFloor();
}

TEST_F(UpdateEngineTest, GoodUpdateReplacesTheAppImageAndRelaunches)
{
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));

    manager->checkForUpdates();
    ASSERT_TRUE(settle());

    // No "up to date" and no error: one question answered yes, then progress, then the relaunch.
    EXPECT_EQ(dialogs->log, (QStringList{u"ask " + newerBuild + u" install", QStringLiteral("progress")}));
    EXPECT_EQ(dialogs->lastProgress, qMakePair(qint64(update.size()), qint64(update.size())));
    EXPECT_TRUE(dialogs->errors.isEmpty());
    EXPECT_EQ(readFile(image), update);
    EXPECT_TRUE(QFileInfo(image).isExecutable());
    EXPECT_EQ(actions->relaunched, QStringList{image});
    EXPECT_EQ(filesIn(apps.path()), QStringList{QStringLiteral("Orvane-x86_64.AppImage")});
    EXPECT_TRUE(filesIn(cacheFolder()).isEmpty());
    // Raised to the build just installed, and cleared afterwards so later tests are not held to
    // it.
    EXPECT_EQ(settings.buildFloor(), newerBuild) << "the installed build is the floor from now on";
    clearFloor();
}

TEST_F(UpdateEngineTest, SilentUpdateWaitsForTheInstallStep)
{
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));

    manager->checkForUpdatesInBackground();
    // Staging is the signal: the download was verified and kept, but the image is untouched.
    ASSERT_TRUE(waitUntil([&] { return manager->isWillInstallUpdateOnQuit(); }));
    EXPECT_TRUE(manager->isUpdateAvailable());
    EXPECT_TRUE(dialogs->log.isEmpty() && dialogs->errors.isEmpty()) << "a silent check shows nothing";
    EXPECT_EQ(readFile(image), installed) << "staged, not installed";
    EXPECT_TRUE(actions->relaunched.isEmpty());

    // The idle install, or the user's next check, runs the stored step.
    manager->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !actions->relaunched.isEmpty(); }));
    EXPECT_EQ(readFile(image), update);
    EXPECT_EQ(actions->relaunched, QStringList{image});
    // One feed request in total: the user's check runs the stored step instead of reading the feed
    // again.
    EXPECT_EQ(feedRequests(), 1) << "installing the staged update needs no new check";
}

TEST_F(UpdateEngineTest, StagedUpdateIsInstalledOnQuit)
{
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));
    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(waitUntil([&] { return manager->isWillInstallUpdateOnQuit(); }));

    // A direct call runs the quit handler before the next line, so the image is already replaced
    // when it is read.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(readFile(image), update);
    EXPECT_TRUE(actions->relaunched.isEmpty()) << "quitting installs without relaunching";
}

TEST_F(UpdateEngineTest, OtherInstallationsGetTheVerifiedFileHandedOver)
{
    // APPIMAGE stays unset from SetUp, so this run counts as another installation.
    feed.offer(release(newerBuild, update));

    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(manager->isUpdateAvailable());
    EXPECT_EQ(fileRequests(), 0) << "without an AppImage a silent check downloads nothing";

    manager->checkForUpdates();
    ASSERT_TRUE(settle());
    // value(0) gives an empty string if nothing was logged, instead of indexing out of range.
    EXPECT_EQ(dialogs->log.value(0), u"ask " + newerBuild + u" download");
    EXPECT_EQ(actions->opened, QStringList{downloads()});
    // The handed-over file keeps the feed's file name, Orvane-<build>.AppImage.
    EXPECT_EQ(filesIn(downloads()), QStringList{u"Orvane-" + newerBuild + u".AppImage"});
    EXPECT_EQ(readFile(downloads() + u"/Orvane-" + newerBuild + u".AppImage"), update);
    EXPECT_TRUE(actions->relaunched.isEmpty());
}

// A file handed to the user is judged by what it says itself, not by the feed: a Debian package by
// its control data (a package of orvane, of a version above the running one, as apt would take
// it), any other file by asking it. Whatever the feed announced, nothing else reaches the
// downloads folder.
TEST_F(UpdateEngineTest, OnlyANewerFileIsHandedOver)
{
    const QByteArray running = QByteArrayLiteral(ORVANE_VERSION);
    const struct
    {
        const char *name;
        QByteArray file;
        bool handedOver;
    } cases[] = {
        {"a newer package", debianPackageBytes(QStringLiteral("orvane"), QStringLiteral("99.0-1")), true},
        {"a newer package, with an epoch", debianPackageBytes(QStringLiteral("orvane"), QStringLiteral("1:0.1")), true},
        {"the running version's package", debianPackageBytes(QStringLiteral("orvane"), QString::fromLatin1(running)), false},
        {"a pre-release of the running version", debianPackageBytes(QStringLiteral("orvane"), QString::fromLatin1(running + "~rc1")), false},
        {"an older package", debianPackageBytes(QStringLiteral("orvane"), QStringLiteral("0.1")), false},
        {"a package of another program", debianPackageBytes(QStringLiteral("orvane-tools"), QStringLiteral("99.0")), false},
        {"a newer program", update, true},
        {"an older program", programBytes(QStringLiteral("0.1"), olderBuild, 500'000), false},
        {"a file that does not say what it is", QByteArray(200'000, 'z'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // debianPackageBytes returns empty when dpkg-deb is missing or fails; stopping here avoids
        // testing an empty file.
        ASSERT_FALSE(c.file.isEmpty());
        makeManager();
        QDir(downloads()).removeRecursively();
        feed.clear();
        feed.offer(release(newerBuild, c.file));

        manager->checkForUpdates();
        ASSERT_TRUE(settle());
        EXPECT_EQ(dialogs->log.value(0), u"ask " + newerBuild + u" download");
        // Every case is offered under the .AppImage name from release(), packages included, so the
        // verdict can only come from the content.
        const QString handed = downloads() + u"/Orvane-" + newerBuild + u".AppImage";
        EXPECT_EQ(readFile(handed) == c.file, c.handedOver);
        EXPECT_EQ(filesIn(downloads()).size(), c.handedOver ? 1 : 0);
        EXPECT_EQ(actions->opened, c.handedOver ? QStringList{downloads()} : QStringList());
        EXPECT_EQ(dialogs->errors, c.handedOver ? QList<Error>{} : QList<Error>{Error::VerificationFailed});
        EXPECT_TRUE(filesIn(cacheFolder()).isEmpty());
    }
}

TEST_F(UpdateEngineTest, HttpFeedIsRefused)
{
    const QString image = installAppImage();
    // Plain http away from the base, ftp, an unparsable string, and http to loopback on a port the
    // fixture service does not use.
    for (const char *url : {"http://updates.example.test/appcast.xml", "ftp://127.0.0.1/appcast.xml", "not a url",
                            "http://127.0.0.1:1/appcast.xml"}) {
        SCOPED_TRACE(url);
        setFeed(QString::fromLatin1(url));
        dialogs->errors.clear();
        manager->checkForUpdates();
        // Checked right after the call returns, with no event processing: the refusal must be
        // synchronous, before any request.
        EXPECT_FALSE(manager->isSessionInProgress()) << "refused before any request";
        EXPECT_EQ(dialogs->errors, QList<Error>{Error::FeedRefused});
    }
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(readFile(image), installed);
}

TEST_F(UpdateEngineTest, ChangedFeedAddressIsUsedByTheNextCheck)
{
    FixtureUpdateFeed other(&service, QStringLiteral("moved"));
    // The old feed only offers the running build, so the first check finds nothing.
    feed.offer(release(currentBuild, update));
    other.offer(release(newerBuild, update));

    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(manager->isUpdateAvailable());

    // Only the stored preference changes; the manager itself is not rebuilt, so the next check
    // must reread the address.
    setFeed(other.feedUrl().toString()); // as the configuration fetch stores it
    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(manager->isUpdateAvailable());
    // Still one request to the old feed and one to the new: the second check went only to the new
    // address.
    EXPECT_EQ(feedRequests(), 1);
    EXPECT_EQ(service.requests(other.feedPath()).size(), 1);
}

TEST_F(UpdateEngineTest, ScheduledChecksRunDailyWhileAutomaticChecksAreOn)
{
    ScopedFakeTime time;
    makeManager(); // its schedule runs on the fake time
    feed.offer(release(newerBuild, update));
    manager->updaterController()->setAutomaticallyChecksForUpdates(false);
    // Two ticks pass with automatic checks off, and no check may run.
    time.scheduler().advance(2 * UpdateEngine::scheduleTickMs);
    EXPECT_EQ(feedRequests(), 0);

    manager->updaterController()->setAutomaticallyChecksForUpdates(true);
    // The first tick after switching on runs a check straight away.
    time.scheduler().advance(UpdateEngine::scheduleTickMs);
    ASSERT_TRUE(settle());
    EXPECT_EQ(feedRequests(), 1);
    EXPECT_TRUE(manager->isUpdateAvailable());

    // 23 more ticks bring no new check and the 24th does, which the test takes as one day.
    time.scheduler().advance(23 * UpdateEngine::scheduleTickMs);
    EXPECT_EQ(feedRequests(), 1) << "not again within a day";
    time.scheduler().advance(UpdateEngine::scheduleTickMs);
    ASSERT_TRUE(settle());
    EXPECT_EQ(feedRequests(), 2);
}

// A build without the update signing key cannot verify anything: a check the user asks for says
// so at once, and no check (the user's, a silent one, a scheduled one) reads the feed or
// downloads a byte.
TEST_F(UpdateEngineTest, WithoutAKeyTheBuildSaysAtOnceThatItDoesNotUpdateItself)
{
    ScopedFakeTime time;
    // An empty public key; the manager is rebuilt right after, so the new one is created without a
    // key.
    settings.setPublicKey(QByteArray()); // the default build's empty key
    makeManager();
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));
    manager->updaterController()->setAutomaticallyChecksForUpdates(true);

    manager->checkForUpdates();
    // The refusal is synchronous: no session starts, and the user sees NotUpdatable with no
    // question or "up to date".
    EXPECT_FALSE(manager->isSessionInProgress());
    EXPECT_EQ(dialogs->errors, QList<Error>{Error::NotUpdatable});
    EXPECT_TRUE(dialogs->log.isEmpty());
    manager->checkForUpdatesInBackground();
    time.scheduler().advance(2 * UpdateEngine::scheduleTickMs);
    // Runs anything the ticks or the silent check posted, so a queued request would have shown up
    // in the log.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->errors, QList<Error>{Error::NotUpdatable}) << "silent checks show nothing";
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(readFile(image), installed);
}

// A check the user starts while a silent download runs never installs without asking: the
// download is staged as a silent one would be, then the user is asked. "Later" leaves it
// staged; "Install" puts it in and relaunches.
TEST_F(UpdateEngineTest, AUserCheckDuringASilentDownloadAsksBeforeInstalling)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "install" : "later");
        makeManager();
        const QString image = installAppImage();
        feed.clear();
        feed.offer(release(newerBuild, update));
        // The first file request is held open, so the silent download is still in flight when the
        // user's check starts.
        service.script(feed.filesPath(), FixtureFault::hold(), 1);
        manager->checkForUpdatesInBackground();
        // Waits until the held request has actually arrived, so the user's check surely overlaps
        // it.
        ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));

        // Set before the user's check, since the recorded answer is copied when the question is
        // asked.
        dialogs->install = yes;
        manager->checkForUpdates();
        // Let go only after the user's check started, so the download completes while the user's
        // session waits for it.
        service.release();
        ASSERT_TRUE(waitUntil([&] { return !dialogs->log.isEmpty(); }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(dialogs->log, QStringList{u"ask " + newerBuild + u" install"});
        if (yes)
            ASSERT_TRUE(waitUntil([&] { return !actions->relaunched.isEmpty(); }));
        EXPECT_EQ(readFile(image), yes ? update : installed);
        EXPECT_EQ(actions->relaunched, yes ? QStringList{image} : QStringList());
        EXPECT_EQ(manager->isWillInstallUpdateOnQuit(), true);
        EXPECT_EQ(manager->hasImmediateInstallHandler(), true);
    }
}

// A check the user starts while an update is staged asks about that update; "Later" installs
// nothing and changes nothing.
TEST_F(UpdateEngineTest, AUserCheckAsksAboutTheStagedUpdate)
{
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));
    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(waitUntil([&] { return manager->isWillInstallUpdateOnQuit(); }));

    dialogs->install = false;
    manager->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->log.isEmpty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs->log, QStringList{u"ask " + newerBuild + u" install"});
    EXPECT_EQ(readFile(image), installed);
    EXPECT_TRUE(actions->relaunched.isEmpty());
    EXPECT_TRUE(manager->isWillInstallUpdateOnQuit());
    // Still the single feed request of the silent check: the staged update is offered without
    // checking again.
    EXPECT_EQ(feedRequests(), 1) << "the staged update is what is offered";
}

// A staged update whose installation fails is dropped: the waiting flag and the install step go,
// its file is removed, silent checks do not fetch and stage it again, and only a check the user
// asks for (and agrees to) tries it once more.
TEST_F(UpdateEngineTest, AFailedStagedInstallIsDropped)
{
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));
    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(waitUntil([&] { return manager->isWillInstallUpdateOnQuit(); }));
    const QStringList staged = filesIn(cacheFolder());
    ASSERT_EQ(staged.size(), 1);
    // The staged file is overwritten with non-program bytes of the same size, so it stays on disk
    // and looks whole but cannot install.
    ASSERT_TRUE(writeFile(cacheFolder() + u'/' + staged.first(), imageBytes('x', update.size())));

    // True while a stored step exists; after the failure drops the step it returns false.
    ASSERT_TRUE(manager->installWaitingUpdate()); // the idle install
    ASSERT_TRUE(waitUntil([&] { return !manager->isWillInstallUpdateOnQuit(); }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(manager->hasImmediateInstallHandler());
    EXPECT_FALSE(manager->installWaitingUpdate());
    EXPECT_EQ(readFile(image), installed);
    EXPECT_TRUE(actions->relaunched.isEmpty());
    EXPECT_TRUE(filesIn(cacheFolder()).isEmpty());

    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(settle());
    // Still one file request from the first, silent download: the dropped update is not fetched
    // again.
    EXPECT_EQ(fileRequests(), 1) << "the failed update is not fetched again silently";
    EXPECT_FALSE(manager->isWillInstallUpdateOnQuit());

    manager->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !actions->relaunched.isEmpty(); }));
    EXPECT_EQ(readFile(image), update);
    // A second file request: the user's check fetches the update afresh and installs it.
    EXPECT_EQ(fileRequests(), 2);
}

// With "Update automatically" off, scheduled and silent checks only learn of an update: nothing is
// downloaded, staged or installed, also not on quit.
TEST_F(UpdateEngineTest, WithAutomaticUpdatesOffNothingComesByItself)
{
    ScopedFakeTime time;
    makeManager();
    const QString image = installAppImage();
    feed.offer(release(newerBuild, update));
    // The preference is off while both controller flags below are on, so the preference alone has
    // to stop every download.
    Preferences::shared()->setIsUpdatesAutomatically(false);
    manager->updaterController()->setAutomaticallyChecksForUpdates(true);
    manager->updaterController()->setAutomaticallyDownloadsUpdates(true);

    time.scheduler().advance(UpdateEngine::scheduleTickMs);
    ASSERT_TRUE(settle());
    EXPECT_EQ(feedRequests(), 1);
    EXPECT_TRUE(manager->isUpdateAvailable());
    // A silent check through the controller must also only learn of the update.
    manager->updaterController()->checkForUpdatesInBackground();
    ASSERT_TRUE(settle());
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_FALSE(manager->isWillInstallUpdateOnQuit());
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(readFile(image), installed);
    EXPECT_TRUE(dialogs->log.isEmpty());
    // Preferences::shared() persists across tests, so the default is restored here.
    Preferences::shared()->setIsUpdatesAutomatically(true);
}

// An item whose version is older than ours is not an update, whatever its build and signature.
TEST_F(UpdateEngineTest, AnOlderVersionUnderANewerBuildIsNotOffered)
{
    const QString image = installAppImage();
    // Newer build but version 0.9, below the running version, so the version check alone must
    // reject it before any download.
    feed.offer({newerBuild, QStringLiteral("0.9"), QStringLiteral("old.AppImage"), update, signer.sign(update), -1});

    manager->checkForUpdatesInBackground();
    ASSERT_TRUE(settle());
    manager->checkForUpdates();
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs->log, QStringList{QStringLiteral("up to date " ORVANE_VERSION)});
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_EQ(readFile(image), installed);
}
