// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=420 serial
// The real program launched into trouble: a damaged database, a service that is down, garbled or
// slow, a picture folder it cannot use. It stops cleanly where it must and otherwise stays up,
// losing nothing.
#include "FixturePictures.h"
#include "FixtureService.h"
#include "GraphQLClient.h"
#include "DamagedDatabase.h"
#include "LIST.h"
#include "OrvaneSession.h"
#include "ProfileFiles.h"
#include "QtPrinters.h"
#include "TestSandbox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file's size and digest, to compare files without printing them.
QString fingerprint(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    if (!QFileInfo::exists(path))
        return QStringLiteral("(no file)");
    return QStringLiteral("%1 bytes, SHA-256 %2")
        .arg(bytes.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

// The dialog that tells the database cannot be used, once it shows; none when the program ended
// or nothing showed within `limitMs`.
std::optional<X11Window> waitForFailureDialog(OrvaneSession &session, int limitMs)
{
    std::optional<X11Window> dialog;
    waitUntil(
        [&] {
            dialog = session.window([](const X11Window &w) { return w.viewable && w.rect.width() > 200 && w.rect.height() > 80; });
            return dialog.has_value() || !session.isRunning();
        },
        limitMs);
    return dialog;
}

// Presses Return in the dialog, as the user who has read it.
bool dismiss(const X11Window &dialog)
{
    const QPoint inside = dialog.rect.center();
    return OrvaneWindows::xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
                                   QStringLiteral("key"), QStringLiteral("Return")});
}

// Two lists stored by an earlier run, the first current.
void seedLists(OrvaneSession &session)
{
    std::unique_ptr<RealmManager> db = session.database();
    ASSERT_TRUE(db->write([&] {
        db->add(LIST::make(QStringLiteral("list-a"), QStringLiteral("Nature"), QStringLiteral("photos"), {}, 0));
        db->add(LIST::make(QStringLiteral("list-b"), QStringLiteral("Cities"), QStringLiteral("photos"), {}, 1));
    }));
}

class LaunchFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isValid());
        ASSERT_TRUE(m_service.start());
    }

    // Launches silently (no popover until clicked) with lists from an earlier run.
    void launchSilently(OrvaneSession &session, const QString &mounts = {})
    {
        session.settings()->setIsLaunchSilently(true);
        seedLists(session);
        session.startWith(mounts);
    }
    void expectUp(OrvaneSession &session, const char *when)
    {
        EXPECT_TRUE(session.isRunning()) << when << ": " << session.output().toStdString();
    }

    XcbConnection m_x;
    FixtureService m_service;
};

} // namespace

TEST_F(LaunchFaults, DamagedDatabaseStopsWithAMessageAndIsKept)
{
    QByteArray wholeDatabase;
    {
        OrvaneSession earlier(m_x, m_service.baseUrl());
        seedLists(earlier);
        wholeDatabase = fileBytes(earlier.databaseFile());
    }
    ASSERT_GT(wholeDatabase.size(), 4096);
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool readOnly; // the data folder mounted read-only for the program
    } cases[] = {
        {"not a database", QByteArray("these are not the records you are looking for\n").repeated(100), false},
        {"cut short", wholeDatabase.left(wholeDatabase.size() / 2), false},
        {"newer schema", [&] {
             QByteArray b = wholeDatabase;
             b[60] = 0x7f; // user_version, big-endian at offset 60
             return b;
         }(), false},
        {"cannot be written", wholeDatabase, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OrvaneSession session(m_x, m_service.baseUrl());
        writeFile(session.databaseFile(), c.bytes);
        session.startWith(c.readOnly ? OrvaneSession::readOnlyMount(session.dataDir()) : QString());
        // The user is told in a dialog, and the program ends once it is dismissed.
        const std::optional<X11Window> dialog = waitForFailureDialog(session, 30000);
        ASSERT_TRUE(dialog.has_value()) << session.output().toStdString();
        EXPECT_TRUE(session.isRunning()) << "it waits for the user";
        if (qstrcmp(c.name, "newer schema") == 0) {
            QDir().mkpath(TestSandbox::artifactsDir());
            QProcess::execute(QStringLiteral("/usr/bin/import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               TestSandbox::artifactsDir() + u"/database-failure-dialog.png"});
        }
        ASSERT_TRUE(dismiss(*dialog));
        ASSERT_TRUE(session.waitForExit()) << "the program stops once the dialog is dismissed";
        EXPECT_EQ(session.exitCode(), 1);
        const QByteArray said = session.output();
        EXPECT_TRUE(said.contains("cannot open its database") && said.contains(session.databaseFile().toUtf8())
                    && said.contains("left as it is"))
            << said.toStdString();
        EXPECT_EQ(fileBytes(session.databaseFile()), c.bytes) << "the file is kept byte for byte";
        EXPECT_EQ(QDir(session.dataDir()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QString::fromLatin1(RealmManager::fileName)})
            << "no new database beside it";
    }
    EXPECT_TRUE(m_service.requests().isEmpty()) << "nothing was sent before stopping";
}

// Damage deep inside the file is found only by the whole-file read a few seconds after start,
// while the program is busy: a lists answer comes and a picture is dropped into the folder while
// the dialog waits for the user. From the moment the damage is found nothing is written: after
// the dialog and the quit the file and its write-ahead log are what they were.
TEST_F(LaunchFaults, DamageFoundAfterStartStopsEveryWriterAndKeepsTheFile)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    session.seedImportingFolder();
    seedLists(session);
    DamagedDatabase::fill(*session.database());
    DamagedDatabase::damageMiddlePage(session.databaseFile());
    const QString damaged = fingerprint(session.databaseFile());
    const QString log = session.databaseFile() + u"-wal";
    m_service.script(QStringLiteral("Lists"), FixtureFault::hold());
    session.start();

    const std::optional<X11Window> dialog = waitForFailureDialog(session, 60000);
    ASSERT_TRUE(dialog.has_value()) << session.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return m_service.heldCount(QStringLiteral("Lists")) == 1; }, 20000))
        << "the lists were asked for at the first heartbeat\n" << session.output().toStdString();
    const QString logWhenFound = fingerprint(log);
    EXPECT_EQ(fingerprint(session.databaseFile()), damaged) << "opened and run without a write into the file itself";

    // Writers due while the dialog waits.
    const QString dropped = session.pictureFolder() + u"/Dropped.jpg";
    writeFile(dropped, FixturePictures::jpeg(QStringLiteral("dropped"), QSize(1600, 1000)));
    m_service.clearScripts();
    ASSERT_TRUE(m_service.releaseNext(QStringLiteral("Lists")));
    EXPECT_TRUE(waitUntil([&] { return session.output().contains("fetched lists were not stored"); }, 20000))
        << "the lists answer came and its write was refused\n"
        << session.output().toStdString();
    EXPECT_TRUE(session.isRunning()) << "it waits for the user";

    ASSERT_TRUE(dismiss(*dialog));
    ASSERT_TRUE(session.waitForExit()) << "the program stops once the dialog is dismissed";
    EXPECT_EQ(session.exitCode(), 1);
    const QByteArray said = session.output();
    EXPECT_TRUE(said.contains("cannot open its database") && said.contains("damaged") && said.contains("left as it is"))
        << said.toStdString();
    EXPECT_EQ(fingerprint(session.databaseFile()), damaged) << "the file is kept byte for byte";
    EXPECT_EQ(fingerprint(log), logWhenFound) << "and so is what was written into it before the damage was found";
    EXPECT_TRUE(QFileInfo::exists(dropped)) << "the dropped picture stays in the folder";
    EXPECT_EQ(filesUnder(session.pictureFolder() + u"/.thumb"), QStringList()) << "and was not imported";
}

TEST_F(LaunchFaults, ServiceDownAtLaunchIsReachedOnceItIsBack)
{
    quint16 port = 0;
    {
        FixtureService gone;
        ASSERT_TRUE(gone.start());
        port = gone.port(); // free again once it is gone: nothing listens there
    }
    auto service = std::make_unique<FixtureService>();

    OrvaneSession session(m_x, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    launchSilently(session);
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return session.output().contains("configuration fetch failed"); }, 20000))
        << session.output().toStdString();
    expectUp(session, "service down");

    ASSERT_TRUE(service->start(port)) << "the service comes back on its port";
    ASSERT_TRUE(session.openPopover());
    EXPECT_TRUE(waitUntil([&] { return !service->requests(QStringLiteral("Photos")).isEmpty(); }, 20000))
        << "opening the popover fetches the current list's feed";
    EXPECT_EQ(service->requests(QStringLiteral("Photos")).value(0).variables().value(QStringLiteral("listId")).toString(),
              QStringLiteral("list-a"));
    expectUp(session, "service back");
    EXPECT_TRUE(session.quit());
}

TEST_F(LaunchFaults, GarbledOrSlowAnswersLeaveTheProgramUp)
{
    const QStringList keys{QStringLiteral("/api/endpoint"), QStringLiteral("CheckinDevice"), QStringLiteral("Lists"),
                           QStringLiteral("Photos")};
    const struct
    {
        const char *name;
        FixtureFault fault;
    } cases[] = {
        {"not JSON", FixtureFault::malformedJson()},
        {"wrong types", FixtureFault::setField(QStringLiteral("data"), QJsonValue(42))},
        {"HTML error page", FixtureFault::answer(502, "text/html", "<html><body>Bad gateway</body></html>")},
        {"connection reset", FixtureFault::reset()},
        {"no answer for now", FixtureFault::hold()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clearScripts();
        m_service.clearRequests();
        for (const QString &key : keys)
            m_service.script(key, c.fault);
        OrvaneSession session(m_x, m_service.baseUrl());
        launchSilently(session);
        ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
        ASSERT_TRUE(session.openPopover()) << "the popover opens whatever the service says";
        // The client keeps one connection to the service and sends its requests one at a time,
        // so a request may wait for its turn behind the other launch requests (the check-in and
        // the lists or the photos), each of which, held, ends only at the client's time-out. The
        // margin is for a busy machine.
        const int turnMs = int(2 * GraphQLClient::defaultTimeoutMs + 20'000);
        for (const QString &key : keys)
            EXPECT_TRUE(waitUntil([&] { return !m_service.requests(key).isEmpty(); }, turnMs))
                << key.toStdString() << "\n" << session.output().toStdString();
        if (c.fault.kind == FixtureFault::Kind::Hold) {
            expectUp(session, "while the answers are held");
            m_service.clearScripts();
            m_service.release();
        }
        // The lists' retries are done (three attempts) before judging. An attempt whose answer
        // does not come ends at the client's timeout, so three of them bound the wait.
        EXPECT_TRUE(waitUntil([&] { return m_service.requests(QStringLiteral("Lists")).size() >= 3
                                           || c.fault.kind == FixtureFault::Kind::Hold; },
                              int(3 * GraphQLClient::defaultTimeoutMs + 10'000)))
            << m_service.requests(QStringLiteral("Lists")).size() << " lists requests\n"
            << session.output().toStdString();
        expectUp(session, "after the answers");
        EXPECT_TRUE(session.quit()) << "and quits normally";
        if (c.fault.kind != FixtureFault::Kind::Hold) {
            EXPECT_EQ(session.database()->objects<LIST>().size(), 2) << "the stored lists are kept";
        }
    }
}

TEST_F(LaunchFaults, PictureFolderThatCannotBeUsed)
{
    const struct
    {
        const char *name;
        bool readOnly;
    } cases[] = {{"missing", false}, {"read-only", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OrvaneSession session(m_x, m_service.baseUrl());
        const QString folder = session.home() + u"/Elsewhere";
        QString mounts;
        if (c.readOnly) {
            QDir().mkpath(folder);
            writeFile(folder + u"/kept.jpg", FixturePictures::jpeg(QStringLiteral("kept"), QSize(320, 200)));
            mounts = OrvaneSession::readOnlyMount(folder);
        }
        {
            QSettings settings(session.settingsFile(), QSettings::IniFormat);
            settings.setValue(QLatin1String(Preferences::desktopImageDirectoryKey), folder);
            settings.setValue(QLatin1String(Preferences::isImportImageFromDesktopImageDirectoryKey), true);
        }
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        launchSilently(session, mounts);
        ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
        ASSERT_TRUE(session.openPopover());
        expectUp(session, "with the folder unusable");
        // Both fall back to the default folder for this run, where the thumbnails and variants go.
        EXPECT_TRUE(QFileInfo(session.pictureFolder() + u"/.thumb").isDir()) << session.pictureFolder().toStdString();
        EXPECT_TRUE(QFileInfo(session.pictureFolder() + u"/.notch").isDir());
        EXPECT_TRUE(session.quit());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before) << "nothing in it lost or added";
        EXPECT_EQ(session.settings()->desktopImageDirectory(), folder) << "the user's choice is kept for the next start";
        if (c.readOnly) {
            EXPECT_EQ(fileBytes(folder + u"/kept.jpg"), FixturePictures::jpeg(QStringLiteral("kept"), QSize(320, 200)));
        }
    }
}
