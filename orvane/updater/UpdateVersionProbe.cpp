#include "UpdateVersionProbe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace UpdateVersionProbe {

namespace {

constexpr qint64 maxOutputBytes = 4096;

QProcessEnvironment probeEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                             "QT_QPA_PLATFORM", "APPIMAGE", "APPDIR", "ARGV0", "OWD"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Ends the program's group: the program and anything it started.
void killGroup(QProcess &process, qint64 group)
{
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

Result<BuildIdentity> probe(const QString &executable, int timeoutMs)
{
    const QFileInfo info(executable);
    if (!info.isFile())
        return Failure{QStringLiteral("the update file is missing")};
    if (!info.isExecutable()
        && !QFile::setPermissions(executable, info.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner))
        return Failure{QStringLiteral("cannot make the update file executable")};

    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments({QStringLiteral("--version")});
    process.setProcessEnvironment(probeEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setWorkingDirectory(info.absolutePath());
    // A group of its own, so that a timeout ends its children too.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs))
        return Failure{QStringLiteral("the update file cannot be run: %1").arg(process.errorString())};
    const qint64 group = process.processId();

    QByteArray output;
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            killGroup(process, group);
            return Failure{QStringLiteral("the update file did not say its version in time")};
        }
        process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
        output += process.readAllStandardOutput();
        if (output.size() > maxOutputBytes) {
            killGroup(process, group);
            return Failure{QStringLiteral("the update file's version answer is too long")};
        }
    }
    output += process.readAllStandardOutput();
    // Whatever it started in the background goes with it.
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Failure{QStringLiteral("the update file's version answer failed (exit %1)").arg(process.exitCode())};
    if (output.size() > maxOutputBytes)
        return Failure{QStringLiteral("the update file's version answer is too long")};
    const auto identity = BuildIdentity::fromVersionLine(QString::fromUtf8(output));
    if (!identity)
        return Failure{QStringLiteral("the update file does not say which version it is")};
    return *identity;
}

} // namespace UpdateVersionProbe
