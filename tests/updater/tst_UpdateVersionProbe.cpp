#include "QtPrinters.h"
#include "BuildIdentity.h"
#include "TestUtil.h"
#include "UpdateTestKit.h"
#include "UpdateVersionProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A signed update is run with `--version` only: `body` is its shell code.
QString program(const QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("download-1"));
    EXPECT_TRUE(writeFile(path, programBytes({}, {}, 2000, body))); // not executable yet, as a download
    return path;
}

// Whether process `pid` is gone (or only waits to be reaped).
bool isGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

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
    EXPECT_TRUE(waitUntil([&] { return isGone(child); })) << "the program's own child is ended too";

    QTemporaryDir other;
    EXPECT_FALSE(UpdateVersionProbe::probe(program(other, "yes 'orvane 2.0 (build 7)'\n"), 30'000));
}
