#include "DebianPackage.h"

#include "ContainedProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DebianPackage {

namespace {

constexpr int readTimeoutMs = 20'000;
constexpr qint64 maxControlBytes = 4096;

} // namespace

bool isPackage(const QString &path)
{
    QFile file(path);
    // "!<arch>\n", then the first member's header, which begins with its name.
    static const QByteArray start = QByteArrayLiteral("!<arch>\ndebian-binary");
    return file.open(QIODevice::ReadOnly) && file.read(start.size()) == start;
}

Result<Control> control(const QString &path)
{
    if (!isPackage(path))
        return Failure{QStringLiteral("the file is not a Debian package")};
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    if (reader.isEmpty())
        return Failure{QStringLiteral("dpkg-deb is not installed to read the package")};

    ContainedProcess::Request request;
    request.program = reader;
    request.arguments = {QStringLiteral("--field"), QFileInfo(path).absoluteFilePath(), QStringLiteral("Package"),
                         QStringLiteral("Version")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    request.environment = environment;
    request.timeoutMs = readTimeoutMs;
    request.maxOutputBytes = maxControlBytes;
    const ContainedProcess::Outcome answer = ContainedProcess::run(request);
    using End = ContainedProcess::Outcome::End;
    switch (answer.end) {
    case End::NotStarted:
        return Failure{QStringLiteral("dpkg-deb cannot be run: %1").arg(answer.error)};
    case End::TimedOut:
        return Failure{QStringLiteral("dpkg-deb did not read the package in time")};
    case End::TooMuchOutput:
        return Failure{QStringLiteral("the package's control data is too long")};
    case End::Crashed:
        return Failure{QStringLiteral("dpkg-deb crashed reading the package")};
    case End::Exited:
        if (answer.exitCode != 0)
            return Failure{QStringLiteral("dpkg-deb cannot read the package (exit %1)").arg(answer.exitCode)};
        break;
    }
    // One "Name: value" line for each field asked for that the package has.
    Control control;
    for (const QByteArray &line : answer.output.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        if (name == "Package")
            control.package = value;
        else if (name == "Version")
            control.version = value;
    }
    if (control.package.isEmpty() || control.version.isEmpty())
        return Failure{QStringLiteral("the package does not say its name and version")};
    return control;
}

} // namespace DebianPackage
