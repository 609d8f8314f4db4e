/*
 * Reads a Debian package's name and version without unpacking it. isPackage checks the ar
 * signature and the first member's name. control then runs dpkg-deb --field through
 * ContainedProcess, with bounded time and output, and picks the Package and Version lines out of
 * its answer. Every way it can fail comes back as a Failure carrying a readable reason.
 */
#include "DebianPackage.h"

#include "ContainedProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DebianPackage {

namespace {

constexpr int readTimeoutMs = 20'000;
// The most output accepted from dpkg-deb, which only has to print the two requested fields.
constexpr qint64 maxControlBytes = 4096;

} // namespace

bool isPackage(const QString &path)
{
    QFile file(path);
    // "!<arch>\n", then the first member's header, which begins with its name.
    static const QByteArray start = QByteArrayLiteral("!<arch>\ndebian-binary");
    // A file that cannot be opened, or is shorter than the prefix, reads back differently and so
    // is not a package.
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
    // The absolute path always begins with '/', so dpkg-deb cannot take the file name for an
    // option.
    request.arguments = {QStringLiteral("--field"), QFileInfo(path).absoluteFilePath(), QStringLiteral("Package"),
                         QStringLiteral("Version")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Runs dpkg-deb in the C locale so its output and messages are not translated.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    request.environment = environment;
    request.timeoutMs = readTimeoutMs;
    request.maxOutputBytes = maxControlBytes;
    const ContainedProcess::Outcome answer = ContainedProcess::run(request);
    if (const QString failure = answer.failure(QStringLiteral("dpkg-deb")); !failure.isEmpty())
        return Failure{failure};
    // One "Name: value" line for each field asked for that the package has.
    Control control;
    for (const QByteArray &line : answer.output.split('\n')) {
        // Splits at the first colon only, so "Version: 1:2.0-3" gives the name "Version" and the
        // value "1:2.0-3", epoch included.
        const qsizetype colon = line.indexOf(':');
        // Skips empty lines and lines with no name before a colon.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        if (name == "Package")
            control.package = value;
        else if (name == "Version")
            control.version = value;
    }
    // A package without either field cannot be compared or identified, so both are required.
    if (control.package.isEmpty() || control.version.isEmpty())
        return Failure{QStringLiteral("the package does not say its name and version")};
    return control;
}

} // namespace DebianPackage
