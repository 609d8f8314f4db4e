/*
 * Runs the update file with `--version` through ContainedProcess and parses the single line it
 * prints into a BuildIdentity. Before that, the file must exist and be made executable if needed.
 * The child gets a copy of this process's environment with display, session-bus and AppImage
 * variables removed and the offscreen platform forced. Output is capped at 4096 bytes.
 */
#include "UpdateVersionProbe.h"

#include "ContainedProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace UpdateVersionProbe {

namespace {

constexpr qint64 maxOutputBytes = 4096;

QProcessEnvironment probeEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The AppImage variables (APPIMAGE, APPDIR, ARGV0, OWD) describe the running program. Removing
    // them keeps the probed file from picking up the running image's values.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                             "QT_QPA_PLATFORM", "APPIMAGE", "APPDIR", "ARGV0", "OWD"})
        env.remove(QString::fromLatin1(name));
    // QT_QPA_PLATFORM was removed just above and is set again here, so the child never inherits a
    // platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

Result<BuildIdentity> probe(const QString &executable, int timeoutMs)
{
    const QFileInfo info(executable);
    if (!info.isFile())
        return Failure{QStringLiteral("the update file is missing")};
    // The executable bit is added only when missing. Failing to add it ends the probe before
    // anything runs.
    if (!info.isExecutable()
        && !QFile::setPermissions(executable, info.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner))
        return Failure{QStringLiteral("cannot make the update file executable")};

    ContainedProcess::Request request;
    request.program = info.absoluteFilePath();
    request.arguments = {QStringLiteral("--version")};
    request.environment = probeEnvironment();
    // Runs in the file's own folder, which is next to the installed image when called from
    // replaceAppImage.
    request.workingDirectory = info.absolutePath();
    request.timeoutMs = timeoutMs;
    request.maxOutputBytes = maxOutputBytes;
    const ContainedProcess::Outcome answer = ContainedProcess::run(request);
    // Any failure ContainedProcess reports, such as a timeout, a crash, a non-zero exit or too
    // much output, becomes the refusal, named after "the update file".
    if (const QString failure = answer.failure(QStringLiteral("the update file")); !failure.isEmpty())
        return Failure{failure};
    // Output that fromVersionLine cannot parse is refused with the message below.
    const auto identity = BuildIdentity::fromVersionLine(QString::fromUtf8(answer.output));
    if (!identity)
        return Failure{QStringLiteral("the update file does not say which version it is")};
    return *identity;
}

} // namespace UpdateVersionProbe
