/*
 * Tests Preferences, a store whose properties each map to a key in an INI settings file and each
 * emit their own notify signal. The fixture gives every test a temporary folder for the settings
 * file and a LoginItem placed behind Shared<LoginItem>, which start() switches on at first launch.
 * It also holds a FakeSecretStore whose secrets and available flag the token tests read and set.
 * Helpers read the file directly, bypassing the store, count its saves through inotify and record
 * the folder watch's stop and start calls. The tests cover defaults, the exact text each key is
 * written as, first-launch setup, folder changes, the login item, where the token is kept and when
 * the file is saved.
 */
#include "FakeScheduler.h"
#include "FakeSecretStore.h"
#include "Localize.h"
#include "LoginItem.h"
#include "PictureFolderWatch.h"
#include "Preferences.h"
#include "QtPrinters.h"
#include "Shared.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    // Points the shared LoginItem at an entry inside the temporary folder, so anything start()
    // registers stays in the test's folder; TearDown resets the shared slot before m_login is
    // destroyed with the fixture.
    void SetUp() override
    {
        m_login = std::make_unique<LoginItem>(m_dir.filePath(QStringLiteral("autostart")), QStringLiteral("/opt/orvane/orvane"));
        Shared<LoginItem>::replace(m_login.get());
    }
    void TearDown() override { Shared<LoginItem>::reset(); }

    // Every store in a test uses this one path, so a second makeStore() reads what an earlier
    // store wrote.
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("orvane.conf")); }
    std::unique_ptr<Preferences> makeStore() { return std::make_unique<Preferences>(settingsFile()); }
    // What the file holds under a key, read past the store.
    QVariant stored(const char *key) const { return QSettings(settingsFile(), QSettings::IniFormat).value(QLatin1String(key)); }
    // Empty when the file cannot be opened, for example before the first save.
    QByteArray fileBytes() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Only the permission bits, for example 0600, or -1 when stat fails, as it does while the file
    // does not exist.
    int fileMode() const
    {
        struct stat st {};
        return stat(QFile::encodeName(settingsFile()).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    QString path(const QString &rel) const { return m_dir.filePath(rel); }

    // Holds every file a test makes; it is removed together with the fixture.
    QTemporaryDir m_dir;
    FakeSecretStore m_keyring;
    std::unique_ptr<LoginItem> m_login;
};

// Counts the saves of the settings file as the file system sees them: each puts a new file in
// place.
class SettingsSaves
{
public:
    // Watches the folder rather than the file, because a save puts a new file in place under the
    // same name; IN_NONBLOCK lets count() drain queued events without blocking.
    explicit SettingsSaves(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        // IN_CLOSE_WRITE is requested too, but count() counts only moves, so a file written in
        // place is not counted as a save.
        EXPECT_GE(inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    }
    ~SettingsSaves() { close(m_fd); }
    SettingsSaves(const SettingsSaves &) = delete;
    SettingsSaves &operator=(const SettingsSaves &) = delete;

    // The saves seen so far.
    int count()
    {
        // Aligned for inotify_event so that the casts below start on whole records; one read fills
        // at most 16384 bytes and the loop reads again.
        alignas(inotify_event) char buffer[16384];
        // Reads until the non-blocking descriptor has nothing left and read returns -1 or 0, so
        // every event queued so far is counted.
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                // Only moves onto the settings file's own name count; events for other names in
                // the folder are ignored.
                if ((e->mask & IN_MOVED_TO) && e->len && qstrcmp(e->name, "orvane.conf") == 0)
                    ++m_seen;
                // Each record is the fixed header followed by len bytes of name, and the next
                // record starts right after it.
                p += sizeof(inotify_event) + e->len;
            }
        }
        // Cumulative: the number of saves since construction, not since the previous call.
        return m_seen;
    }

private:
    int m_fd;
    int m_seen = 0;
};

// Records the order in which the folder watch is stopped and started, and on which folder.
struct RecordingWatch final : PictureFolderWatch
{
    // Keeps the store so that start() records the folder in effect at the moment it runs, which
    // shows whether the restart sees the new folder or the old one.
    explicit RecordingWatch(Preferences *p) : prefs(p) {}
    void stop() override { calls << QStringLiteral("stop"); }
    void start() override { calls << QStringLiteral("start ") + prefs->desktopImageDirectory(); }
    Preferences *prefs;
    QStringList calls;
};

} // namespace

// A fresh store with no file must answer every property with its default; a null text must read
// back as null, not merely empty.
TEST_F(PreferencesTest, EveryKeyAnswersItsDefaultOnAnEmptyStore)
{
    const auto prefs = makeStore();
    const struct { const char *property; QVariant value; } cases[] = {
        {"isFirstLaunch", true}, {"isGetStarted", false}, {"isLaunchSilently", false},
        {"deviceId", QString()}, {"deviceToken", QString()}, {"apnsToken", QString()},
        {"currentLanguage", Localize::currentLanguage()},
        {"desktopImageDirectory", QString()}, {"desktopImageThumbDirectory", QString()},
        {"desktopImageNotchDirectory", QString()},
        {"isImportImageFromDesktopImageDirectory", true}, {"isLaunchAtLogin", true},
        {"isUpdatesAutomatically", true}, {"isShowIconInDock", false}, {"isRandomWallpaper", false},
        {"randomWallpaperFrequency", qint64(-1)}, {"isRandomWallpaperFromLocal", false},
        {"isShowStickyRandomWallpapers", true}, {"isMakeTheNotchDisappear", false},
        {"isEnableOnMacBookScreenOnly", true}, {"isSetWallpaperForScreens", false},
        {"lastRandomSetAt", qint64(0)}, {"showMoreRandomWallpaperFirstEventAt", qint64(0)},
    };
    // Pins the table size, so dropping a case goes noticed.
    EXPECT_EQ(std::size(cases), 23u);
    for (const auto &c : cases) {
        const QVariant v = prefs->property(c.property);
        EXPECT_EQ(v, c.value) << c.property;
        // QVariant equality treats a null QString and an empty QString as equal, so null defaults
        // get this separate check.
        if (c.value.typeId() == QMetaType::QString && c.value.toString().isNull()) {
            EXPECT_TRUE(v.toString().isNull()) << c.property << " reads as a null text";
        }
    }
    // The language the test environment reports; the currentLanguage default in the table depends
    // on it.
    EXPECT_EQ(Localize::currentLanguage(), QStringLiteral("en"));
}

// Each setting lands in the file under its key in the text earlier versions wrote, notifies its
// own property only and only on a change, and a later store reads it back as it was set.
TEST_F(PreferencesTest, EverySettingIsStoredInItsTextAndNotifiesOnlyItsOwnChange)
{
    // line is the exact key=value text expected as a whole line of the INI file, for example
    // device.id or preferences.language as the key.
    const struct { const char *property; QVariant value; const char *line; } cases[] = {
        {"isFirstLaunch", false, "isFirstLaunch=false"},
        {"isGetStarted", true, "isGetStarted=true"},
        {"isLaunchSilently", true, "isLaunchSilently=true"},
        {"deviceId", QStringLiteral("0123456789abcdef0123456789abcdef"), "device.id=0123456789abcdef0123456789abcdef"},
        {"apnsToken", QStringLiteral("a1b2 c3"), "device.apnsToken=a1b2 c3"},
        {"currentLanguage", QStringLiteral("de"), "preferences.language=de"},
        {"isImportImageFromDesktopImageDirectory", false, "preferences.isImportImageFromDesktopImageDirectory=false"},
        {"isLaunchAtLogin", false, "preferences.isLaunchAtLogin=false"},
        {"isUpdatesAutomatically", false, "preferences.isUpdatesAutomatically=false"},
        {"isShowIconInDock", true, "preferences.isShowIconInDock=true"},
        {"isRandomWallpaper", true, "preferences.isRandomWallpaper=true"},
        {"randomWallpaperFrequency", qint64(4'000'000'000), "preferences.randomWallpaperFrequency=4000000000"},
        {"isRandomWallpaperFromLocal", true, "preferences.isRandomWallpaperFromLocal=true"},
        {"isShowStickyRandomWallpapers", false, "preferences.isShowStickyRandomWallpapers=false"},
        {"isMakeTheNotchDisappear", true, "preferences.isMakeTheNotchDisappear=true"},
        {"isEnableOnMacBookScreenOnly", false, "preferences.isEnableOnMacBookScreenOnly=false"},
        {"isSetWallpaperForScreens", true, "preferences.isSetWallpaperForScreens=true"},
        {"lastRandomSetAt", qint64(1'734'230'000'123), "desktopImageManager.lastRandomSetAt=1734230000123"},
        {"showMoreRandomWallpaperFirstEventAt", qint64(-5), "tip.showMoreRandomWallpaperFirstEventAt=-5"},
        {"apiEndpoint", QStringLiteral("https://api.example.test/graphql"), "api.endpoint=https://api.example.test/graphql"},
        {"apiUpdateFeedUrl", QStringLiteral("https://example.test/feed.xml"), "api.update.feedurl=https://example.test/feed.xml"},
    };
    const auto prefs = makeStore();
    const QMetaObject *meta = prefs->metaObject();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // One spy per property on its notify signal, in table order, so index i of counts() belongs to
    // cases[i].
    for (const auto &c : cases)
        spies.push_back(std::make_unique<QSignalSpy>(prefs.get(), meta->property(meta->indexOfProperty(c.property)).notifySignal()));
    const auto counts = [&] {
        QList<int> n;
        for (const auto &spy : spies)
            n << int(spy->count());
        return n;
    };

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        // The expected counts are the current ones with only this property's entry raised by one;
        // every other spy must stay where it was.
        QList<int> expected = counts();
        ++expected[int(i)];
        // setProperty returns true when the property takes the value; a second identical write
        // must also succeed but emit nothing.
        EXPECT_TRUE(prefs->setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(counts(), expected) << c.property << " notifies once, and only itself";
        EXPECT_TRUE(prefs->setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(counts(), expected) << c.property << " is silent when nothing changes";
        EXPECT_EQ(prefs->property(c.property), c.value) << c.property;
    }
    // Whole lines are compared, so a different key, quoting or number format fails the check; e.g.
    // 4000000000 must appear as plain digits.
    const QList<QByteArray> lines = fileBytes().split('\n');
    for (const auto &c : cases)
        EXPECT_TRUE(lines.contains(QByteArray(c.line))) << c.line << "\n" << fileBytes().toStdString();

    // A second store on the same file must read every value back equal to what was set, including
    // the 64-bit numbers and the negative -5.
    const auto later = makeStore();
    for (const auto &c : cases)
        EXPECT_EQ(later->property(c.property), c.value) << c.property;

    // A null text removes the key (the setting reads its default again) and notifies once.
    QSignalSpy languageChanged(prefs.get(), &Preferences::currentLanguageChanged);
    // Clearing twice: only the first call removes the key and notifies.
    prefs->setCurrentLanguage(QString());
    prefs->setCurrentLanguage(QString());
    EXPECT_EQ(languageChanged.count(), 1);
    EXPECT_FALSE(stored(Preferences::currentLanguageKey).isValid());
    // With the key gone, the getter falls back to the language Localize reports.
    EXPECT_EQ(prefs->currentLanguage(), Localize::currentLanguage());
}

TEST_F(PreferencesTest, FirstLaunchMakesIdentifierFrequencyFoldersAndLoginItem)
{
    // start() on an empty file makes a 32-hex-digit id, sets the frequency to 1, creates the
    // default folder with its .thumb and .notch subfolders, stores the folder and switches on the
    // login item.
    const auto prefs = makeStore();
    prefs->start();

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(prefs->deviceId()).hasMatch());
    EXPECT_EQ(prefs->randomWallpaperFrequency(), 1);
    const QString folder = QDir::homePath() + u"/Pictures/Orvane";
    EXPECT_EQ(Preferences::defaultDesktopImageDirectory(), folder);
    EXPECT_EQ(prefs->desktopImageDirectory(), folder);
    EXPECT_EQ(prefs->desktopImageThumbDirectory(), folder + u"/.thumb");
    EXPECT_EQ(prefs->desktopImageNotchDirectory(), folder + u"/.notch");
    EXPECT_TRUE(QFileInfo(folder + u"/.thumb").isDir());
    EXPECT_TRUE(QFileInfo(folder + u"/.notch").isDir());
    EXPECT_EQ(stored(Preferences::desktopImageDirectoryKey).toString(), folder);
    EXPECT_TRUE(prefs->isLaunchAtLogin());
    // The setting and the shared LoginItem agree after start().
    EXPECT_TRUE(m_login->enabled());

    // The next start keeps what the first one made.
    const QString id = prefs->deviceId();
    // A changed frequency must survive the next start(), which must not put back the first-launch
    // value of 1.
    prefs->setRandomWallpaperFrequency(3);
    const auto again = makeStore();
    again->start();
    EXPECT_EQ(again->deviceId(), id);
    EXPECT_EQ(again->randomWallpaperFrequency(), 3);
}

TEST_F(PreferencesTest, AStoredIdentifierIsNeverReplaced)
{
    // A throwaway store writes the id, so the next store's start() finds one already in the file.
    makeStore()->setDeviceId(QStringLiteral("0123456789abcdef0123456789abcdef"));
    const auto prefs = makeStore();
    prefs->start();
    EXPECT_EQ(prefs->deviceId(), QStringLiteral("0123456789abcdef0123456789abcdef"));
}

TEST_F(PreferencesTest, AListableStoredFolderStaysAndGetsItsSubfoldersBack)
{
    const QString chosen = path(QStringLiteral("My Pictures/Orvane"));
    QDir().mkpath(chosen);
    // The chosen folder is stored and then its .thumb is removed, so start() must remake the
    // missing subfolder rather than fall back to the default folder.
    makeStore()->setDesktopImageDirectory(chosen);
    QDir(chosen + u"/.thumb").removeRecursively();

    const auto prefs = makeStore();
    prefs->start();
    EXPECT_EQ(prefs->desktopImageDirectory(), chosen);
    EXPECT_EQ(prefs->desktopImageThumbDirectory(), chosen + u"/.thumb");
    EXPECT_TRUE(QFileInfo(chosen + u"/.thumb").isDir());
}

TEST_F(PreferencesTest, AnUnlistableFolderFallsBackForThisRunOnlyAndKeepsTheChoice)
{
    const QString chosen = path(QStringLiteral("usb-disk/Orvane"));
    QDir().mkpath(chosen);
    makeStore()->setDesktopImageDirectory(chosen);
    QDir(path(QStringLiteral("usb-disk"))).removeRecursively(); // not mounted at this login

    {
        const auto prefs = makeStore();
        prefs->start();
        // For this run the store uses the default folder and its subfolders, while the file keeps
        // the chosen folder and unusableDesktopImageDirectory() reports it.
        const QString fallback = Preferences::defaultDesktopImageDirectory();
        EXPECT_EQ(prefs->desktopImageDirectory(), fallback);
        EXPECT_EQ(prefs->desktopImageThumbDirectory(), fallback + u"/.thumb");
        EXPECT_EQ(prefs->desktopImageNotchDirectory(), fallback + u"/.notch");
        EXPECT_TRUE(QFileInfo(fallback + u"/.notch").isDir());
        EXPECT_EQ(stored(Preferences::desktopImageDirectoryKey).toString(), chosen);
        EXPECT_EQ(stored(Preferences::desktopImageThumbDirectoryKey).toString(), chosen + u"/.thumb");
        EXPECT_FALSE(QFileInfo::exists(chosen)); // nothing is made on the missing disk
        EXPECT_EQ(prefs->unusableDesktopImageDirectory(), chosen);
    }

    // Once the folder exists again, the next start() goes back to it and reports nothing unusable.
    QDir().mkpath(chosen); // mounted again
    const auto prefs = makeStore();
    prefs->start();
    EXPECT_EQ(prefs->desktopImageDirectory(), chosen);
    EXPECT_EQ(prefs->unusableDesktopImageDirectory(), QString());
}

TEST_F(PreferencesTest, ChangingTheFolderStopsAndRestartsTheWatchInOrder)
{
    const auto prefs = makeStore();
    prefs->start();
    // A file in the old folder, used to show that changing folders leaves old content where it
    // was.
    const QString old = prefs->desktopImageDirectory();
    QFile keep(old + u"/picture.heic");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    RecordingWatch watch(prefs.get());
    prefs->setPictureFolderWatch(&watch);

    const QString next = path(QStringLiteral("elsewhere/Orvane"));
    // Given with a trailing slash; the checks below show the folder is kept without it.
    EXPECT_TRUE(prefs->setDesktopImageDirectory(next + u"/"));
    EXPECT_EQ(watch.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start ") + next}));
    EXPECT_EQ(prefs->desktopImageDirectory(), next);
    EXPECT_EQ(prefs->desktopImageThumbDirectory(), next + u"/.thumb");
    EXPECT_EQ(prefs->desktopImageNotchDirectory(), next + u"/.notch");
    EXPECT_TRUE(QFileInfo(next + u"/.thumb").isDir() && QFileInfo(next + u"/.notch").isDir());
    EXPECT_TRUE(QFile::exists(old + u"/picture.heic"));
    // Detaches the watch before it is destroyed; the store, declared earlier, outlives it.
    prefs->setPictureFolderWatch(nullptr);
}

TEST_F(PreferencesTest, AFailedChangeKeepsTheOldFolder)
{
    const auto prefs = makeStore();
    prefs->start();
    const QString old = prefs->desktopImageDirectory();
    // A plain file used below as if it were a parent folder, so nothing can be created under it.
    QFile blocker(path(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir().mkpath(path(QStringLiteral("half/Orvane")));
    QFile notch(path(QStringLiteral("half/Orvane/.notch"))); // the last subfolder cannot be made
    ASSERT_TRUE(notch.open(QIODevice::WriteOnly));
    notch.close();

    RecordingWatch watch(prefs.get());
    prefs->setPictureFolderWatch(&watch);
    // A failure that happens after the watch was stopped restarts it on the old folder; a relative
    // or empty path is refused before stop() is called.
    const QStringList restarted = {QStringLiteral("stop"), QStringLiteral("start ") + old};
    const struct { QString path; QStringList watchCalls; } cases[] = {
        {blocker.fileName() + u"/Orvane", restarted},  // a file where a parent should be
        {path(QStringLiteral("half/Orvane")), restarted}, // ".notch" cannot be made
        {QStringLiteral("relative/Orvane"), {}},         // refused before anything is touched
        {QString(), {}},
    };
    // Every failure leaves the folder in use, its .notch subfolder and the stored key on the old
    // folder.
    for (const auto &c : cases) {
        watch.calls.clear();
        EXPECT_FALSE(prefs->setDesktopImageDirectory(c.path)) << c.path.toStdString();
        EXPECT_EQ(watch.calls, c.watchCalls) << c.path.toStdString();
        EXPECT_EQ(prefs->desktopImageDirectory(), old);
        EXPECT_EQ(prefs->desktopImageNotchDirectory(), old + u"/.notch");
        EXPECT_EQ(stored(Preferences::desktopImageDirectoryKey).toString(), old);
    }
    prefs->setPictureFolderWatch(nullptr);
}

TEST_F(PreferencesTest, LoginItemIsOnlyEverSwitchedOnAndTheSettingFollowsItsState)
{
    {   // off: a registered item is left alone
        // With the setting off, start() leaves an already registered item enabled and the setting
        // stays off: start() only switches the item on, never off.
        const auto prefs = makeStore();
        prefs->setIsLaunchAtLogin(false);
        m_login->setEnabled(true);
        prefs->start();
        EXPECT_TRUE(m_login->enabled());
        EXPECT_FALSE(prefs->isLaunchAtLogin());
        // Unregisters the item so the next block starts from a clean state.
        m_login->setEnabled(false);
    }
    {   // on, but the registration fails: ten seconds later the setting says so
        // Fake time lets the test step the scheduler to the exact moment the item's state is
        // copied into the setting.
        ScopedFakeTime time;
        QFile blocker(path(QStringLiteral("blocked")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Its path is an existing plain file; the check below shows its registration then fails.
        LoginItem failing(blocker.fileName(), QStringLiteral("/opt/orvane/orvane"));
        Shared<LoginItem>::replace(&failing);
        // With the file removed, this start() is a first launch: the setting defaults to on and
        // registration is tried.
        QFile::remove(settingsFile());
        const auto prefs = makeStore();
        prefs->start();
        EXPECT_TRUE(prefs->isLaunchAtLogin());
        // At 9999 ms the setting still says on; one millisecond more, 10000 ms after start(), it
        // takes the failed item's state and turns off.
        time.scheduler().advance(9'999);
        EXPECT_TRUE(prefs->isLaunchAtLogin());
        time.scheduler().advance(1);
        EXPECT_FALSE(prefs->isLaunchAtLogin());
        // Puts the fixture's item back before the local item is destroyed at the end of the block.
        Shared<LoginItem>::replace(m_login.get());
    }
}

TEST_F(PreferencesTest, TheTokenStaysOutOfTheSettingsFileWhileAKeyringRuns)
{
    {
        const auto prefs = makeStore();
        // Constructing the store already gives the file owner-only permissions, before any value
        // is written.
        EXPECT_EQ(fileMode(), 0600); // before anything is written
        prefs->start();
        prefs->setDeviceToken(QStringLiteral("tok-3f9a"));
        EXPECT_EQ(prefs->deviceToken(), QStringLiteral("tok-3f9a"));
        // Runs pending events before the next write, so the check also covers a file write that
        // comes after the token was stored.
        QCoreApplication::processEvents();
        prefs->setApnsToken(QStringLiteral("abcd")); // another write of the file
        // The token is held by the keyring under device.token; it appears neither in the file's
        // bytes nor under its key.
        EXPECT_EQ(m_keyring.secrets.value(QStringLiteral("device.token")), QStringLiteral("tok-3f9a"));
        EXPECT_FALSE(fileBytes().contains("tok-3f9a"));
        EXPECT_FALSE(stored(Preferences::deviceTokenKey).isValid());
        EXPECT_EQ(fileMode(), 0600);
    }
    // A new store gets the token back from the keyring, since the file never held it.
    const auto prefs = makeStore();
    prefs->start();
    EXPECT_EQ(prefs->deviceToken(), QStringLiteral("tok-3f9a"));
}

TEST_F(PreferencesTest, WithoutAKeyringTheTokenIsKeptInTheOwnerOnlyFile)
{
    QFile loose(settingsFile());
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();
    // A settings file that others may read already exists; constructing the store must narrow it
    // to 0600.
    loose.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // With no keyring the token goes into the file under deviceTokenKey, which stays owner-only.
    m_keyring.available = false;
    const auto prefs = makeStore();
    EXPECT_EQ(fileMode(), 0600);
    prefs->start();
    prefs->setDeviceToken(QStringLiteral("tok-3f9a"));
    EXPECT_EQ(stored(Preferences::deviceTokenKey).toString(), QStringLiteral("tok-3f9a"));
    EXPECT_EQ(fileMode(), 0600);
}

// The first launch makes the identifier, the frequency, the three folder settings and the login
// item's setting: the settings file is saved once for all of them, and a later change is saved by
// itself again. Saves are counted as the file system sees them: each puts a new file in place.
TEST_F(PreferencesTest, TheFirstLaunchSavesTheSettingsFileOnce)
{
    ScopedFakeTime time;
    // Watching starts before the store exists, so every save made by the first launch is counted.
    SettingsSaves settingsSaves(m_dir.path());
    const auto saves = [&] { return settingsSaves.count(); };

    const auto prefs = makeStore();
    prefs->start();
    time.scheduler().advance(10'000); // the login item's state is copied to the setting
    // One save covers the id, the frequency, the three folders and the login item's state.
    EXPECT_EQ(saves(), 1);
    EXPECT_FALSE(prefs->deviceId().isEmpty());
    EXPECT_EQ(stored(Preferences::deviceIdKey).toString(), prefs->deviceId());
    EXPECT_EQ(stored(Preferences::randomWallpaperFrequencyKey).toLongLong(), 1);
    EXPECT_EQ(stored(Preferences::desktopImageNotchDirectoryKey).toString(), prefs->desktopImageNotchDirectory());
    EXPECT_TRUE(prefs->isLaunchAtLogin());
    EXPECT_EQ(fileMode(), 0600);

    prefs->setIsRandomWallpaper(true);
    // A later setter saves on its own, bringing the count to 2.
    EXPECT_EQ(saves(), 2);
    EXPECT_TRUE(stored(Preferences::isRandomWallpaperKey).toBool());
}

// After a restart the file gives every setting back as text. Writing a setting's stored value again
// is still no change: the file is not saved and nothing is notified. Another value is both.
TEST_F(PreferencesTest, WritingTheStoredValueAfterARestartChangesNothing)
{
    const struct
    {
        const char *property, *key;
        QVariant stored, other;
    } cases[] = {
        {"isRandomWallpaper", Preferences::isRandomWallpaperKey, true, false},
        {"isLaunchAtLogin", Preferences::isLaunchAtLoginKey, false, true},
        {"randomWallpaperFrequency", Preferences::randomWallpaperFrequencyKey, qint64(3600), qint64(60)},
        {"lastRandomSetAt", Preferences::lastRandomSetAtKey, qint64(1'734'230'000'123), qint64(0)},
        {"showMoreRandomWallpaperFirstEventAt", Preferences::showMoreRandomWallpaperFirstEventAtKey, qint64(-5), qint64(5)},
        {"currentLanguage", Preferences::currentLanguageKey, QStringLiteral("de"), QStringLiteral("fr")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.property);
        // A throwaway store writes the value, which the file then holds as text.
        makeStore()->setProperty(c.property, c.stored);
        const QByteArray before = fileBytes();
        ASSERT_FALSE(before.isEmpty());
        // QSettings keeps the file it read for the process, with the typed values last written,
        // while the file on disk stays as it was: as another process would, the restarted store
        // reads the file's text.
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Moves the modification time back one minute so that QSettings treats the file as changed
        // and reads its text again rather than the typed values it kept.
        ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        // Checks the premise: read directly from the file, the value is now text, such as "true"
        // or "3600", not a bool or a number.
        ASSERT_EQ(stored(c.key).typeId(), QMetaType::QString);

        const auto restarted = makeStore();
        const QMetaObject *meta = restarted->metaObject();
        QSignalSpy changed(restarted.get(), meta->property(meta->indexOfProperty(c.property)).notifySignal());
        // Counting starts after the restarted store is made, so only saves caused by the writes
        // below are counted.
        SettingsSaves saves(m_dir.path());
        // The same value, given as a bool, qint64 or text, must count as equal to the stored text:
        // no save, no notify and an unchanged file.
        ASSERT_TRUE(restarted->setProperty(c.property, c.stored));
        EXPECT_EQ(saves.count(), 0);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(restarted->property(c.property), c.stored);

        // A different value is a real change: one save, one notify, and a fresh store reads it
        // back.
        ASSERT_TRUE(restarted->setProperty(c.property, c.other));
        EXPECT_EQ(saves.count(), 1);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(makeStore()->property(c.property), c.other);
    }
}
