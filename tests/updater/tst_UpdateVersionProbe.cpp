#include "QtPrinters.h"
#include "BuildIdentity.h"
#include "TestUtil.h"
#include "UpdateTestKit.h"
#include "UpdateVersionProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A signed update is run with `--version` only: `body` is its shell code.
QString program(const QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("download-1"));
    EXPECT_TRUE(writeFile(path, programBytes({}, {}, 2000, body))); // not executable yet, as a download
    return path;
}

// The process id written to `path` (once it is there), or 0.
qint64 pidIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// Ends what a failing test would otherwise leave running.
struct KillOnExit
{
    QList<qint64> pids;
    ~KillOnExit()
    {
        for (const qint64 pid : pids) {
            if (pid > 0 && !isProcessGone(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    }
};

} // namespace

TEST(BuildIdentity, TheVersionLineReadsBack)
{
    const BuildIdentity running = BuildIdentity::running();
    EXPECT_EQ(running.versionLine(), QStringLiteral("orvane " ORVANE_VERSION " (build " ORVANE_BUILD_NUMBER ")\n"));
    EXPECT_EQ(BuildIdentity::fromVersionLine(running.versionLine()), running);
    const struct
    {
        const char *line;
        std::optional<BuildIdentity> identity;
    } cases[] = {
        {"orvane 2.1.0 (build 210)", BuildIdentity{QStringLiteral("2.1.0"), QStringLiteral("210")}},
        {"  orvane 2.1.0 (build 210.3)\n", BuildIdentity{QStringLiteral("2.1.0"), QStringLiteral("210.3")}},
        {"orvane 2.1.0 (build latest)", std::nullopt},
        {"orvane 2.1.0 (build 210)\norvane 3 (build 300)", std::nullopt},
        {"Orvane 2.1.0 (build 210)", std::nullopt},
        {"orvane (build 210)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildIdentity::fromVersionLine(QString::fromLatin1(c.line)), c.identity) << c.line;
}

// The file is asked without a display: whatever display or session the updater runs in, the
// program sees none, and is told to use the offscreen platform.
TEST(UpdateVersionProbe, AsksTheFileWithoutADisplay)
{
    qputenv("DISPLAY", ":77");
    qputenv("WAYLAND_DISPLAY", "wayland-9");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir dir;
    const auto identity = UpdateVersionProbe::probe(program(dir, "[ \"$1\" = --version ] || exit 9\n"
                                                                "echo \"orvane 2.0 (build 7${DISPLAY}${WAYLAND_DISPLAY}${QT_QPA_PLATFORM#offscreen})\"\n"));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    ASSERT_TRUE(identity) << identity.error().toStdString();
    EXPECT_EQ(*identity, (BuildIdentity{QStringLiteral("2.0"), QStringLiteral("7")}));
}

// A program that does not answer in time is ended with everything it started; one that talks on
// and on is cut off.
TEST(UpdateVersionProbe, GivesUpOnAProgramThatDoesNotAnswer)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("child"));
    QElapsedTimer clock;
    clock.start();
    const auto hung = UpdateVersionProbe::probe(
        program(dir, "sleep 300 &\necho $! > '" + pidFile.toUtf8() + "'\nexec sleep 300\n"), 1500);
    EXPECT_FALSE(hung);
    EXPECT_LT(clock.elapsed(), 60'000);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntil([&] { return isProcessGone(child); })) << "the program's own child is ended too";

    QTemporaryDir other;
    EXPECT_FALSE(UpdateVersionProbe::probe(program(other, "yes 'orvane 2.0 (build 7)'\n"), 30'000));
}

// Nothing the program starts outlives the question, also not a process in a session of its own
// (setsid), which a process group does not reach, nor one whose parent has gone already: whether
// the program answers and ends, or hangs and is given up on.
TEST(UpdateVersionProbe, LeavesNoProcessBehind)
{
    const struct
    {
        const char *name;
        const char *ending; // after its children are started
        bool answers;
    } cases[] = {
        {"answers", "echo 'orvane 2.0 (build 7)'\n", true},
        {"hangs", "exec sleep 300\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QByteArray session = dir.filePath(QStringLiteral("session")).toUtf8();
        const QByteArray orphan = dir.filePath(QStringLiteral("orphan")).toUtf8();
        const QByteArray grouped = dir.filePath(QStringLiteral("grouped")).toUtf8();
        // Each child says its own process id; the program answers (or hangs) once all three have,
        // well within the time it is given even on a loaded machine.
        const QByteArray body = "setsid sh -c 'echo $$ > " + session + "; exec sleep 300' &\n"
                                "( setsid sh -c 'echo $$ > " + orphan + "; exec sleep 300' & ) \n"
                                "sh -c 'echo $$ > " + grouped + "; exec sleep 300' &\n"
                                "while [ ! -s " + session + " ] || [ ! -s " + orphan + " ] || [ ! -s " + grouped + " ]; do sleep 0.05; done\n"
                                + c.ending;
        const auto identity = UpdateVersionProbe::probe(program(dir, body), c.answers ? 20'000 : 10'000);
        KillOnExit cleanup{{pidIn(QString::fromUtf8(session)), pidIn(QString::fromUtf8(orphan)), pidIn(QString::fromUtf8(grouped))}};
        EXPECT_EQ(bool(identity), c.answers) << identity.error().toStdString();
        for (const qint64 pid : cleanup.pids) {
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(isProcessGone(pid)) << "process " << pid << " outlived the question";
        }
    }
}
