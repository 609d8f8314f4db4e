/*
 * Checks a verified update file's identity and puts it in place, either over the running AppImage
 * or into the downloads folder. Each path ends with the file stating its own release, through
 * UpdateVersionProbe or a Debian package's control data. The AppImage path copies the bytes into a
 * temporary file beside the target, re-verifies the signature and identity there, and only then
 * renames them over the target. A guard deletes the temporary file on every failing return.
 */
#include "UpdateInstaller.h"

#include "Appcast.h"
#include "DebianPackage.h"
#include "DebianVersion.h"
#include "UpdateVerifier.h"
#include "UpdateVersionProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace UpdateInstaller {

namespace {

// Flushes a directory's entries so a rename inside it survives a crash. Failure to open it is
// ignored.
void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString safeFileName(const AppcastItem &item)
{
    // The name must be 1 to 128 characters from a small set, with a letter or digit first, so ".",
    // "..", hidden names and names with spaces fall back to the fixed name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,127}$"));
    const QString last = item.url.path().section(u'/', -1);
    return plain.match(last).hasMatch() ? last : QStringLiteral("Orvane-update");
}

} // namespace

bool isNewerThanRunning(const BuildIdentity &candidate)
{
    const BuildIdentity running = BuildIdentity::running();
    // Example: a candidate with build 120 against a running build 118 passes this step. Build 118
    // or lower, or a build that is not a build number, is refused.
    if (!Appcast::isBuildNumber(candidate.build) || Appcast::compareBuilds(candidate.build, running.build) <= 0)
        return false;
    // The version is compared only when both versions pass isBuildNumber. Build 120 with version
    // 2.0 against a running 2.1 is still refused.
    return !(Appcast::isBuildNumber(candidate.version) && Appcast::isBuildNumber(running.version)
             && Appcast::compareBuilds(candidate.version, running.version) < 0);
}

Result<BuildIdentity> checkFileVersion(const QString &path, const QString &floor)
{
    const Result<BuildIdentity> identity = UpdateVersionProbe::probe(path);
    if (!identity)
        return identity;
    if (!isNewerThanRunning(*identity))
        return Failure{QStringLiteral("the update file is version %1 (build %2), not newer than the running program")
                           .arg(identity->version, identity->build)};
    // Equal to the floor is allowed; only a lower build is refused. With an empty floor this step
    // is skipped.
    if (Appcast::isBuildNumber(floor) && Appcast::compareBuilds(identity->build, floor) < 0)
        return Failure{QStringLiteral("the update file is build %1, older than build %2 installed before")
                           .arg(identity->build, floor)};
    return identity;
}

Result<QString> checkHandOverVersion(const QString &path, const QString &floor)
{
    // Anything that is not a Debian package goes through the same probe as an AppImage, floor
    // included.
    if (!DebianPackage::isPackage(path)) {
        const Result<BuildIdentity> identity = checkFileVersion(path, floor);
        if (!identity)
            return Failure{identity.error()};
        return QStringLiteral("%1 (build %2)").arg(identity->version, identity->build);
    }
    const Result<DebianPackage::Control> control = DebianPackage::control(path);
    if (!control)
        return Failure{control.error()};
    // The package name is cut to 64 characters so a long name cannot swell the message.
    if (control->package != u"orvane")
        return Failure{QStringLiteral("the update file is a package of %1, not of orvane").arg(control->package.left(64))};
    if (!DebianVersion::isValid(control->version))
        return Failure{QStringLiteral("the update package's version is not a package version")};
    const QString running = BuildIdentity::running().version;
    // For a package only DebianVersion order decides; the build floor is not consulted here.
    if (DebianVersion::compare(control->version, running) <= 0)
        return Failure{QStringLiteral("the update package is version %1, not newer than the running %2").arg(control->version, running)};
    return control->version;
}

QString runningAppImage()
{
    const QString path = qEnvironmentVariable("APPIMAGE");
    const QFileInfo info(path);
    // An unset, relative or non-file $APPIMAGE all give an empty string, which callers take as
    // "not an AppImage".
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile())
        return {};
    return path;
}

Result<BuildIdentity> replaceAppImage(const QString &source, const QString &target, const AppcastItem &item,
                                      const QByteArray &publicKey, const QString &floor)
{
    // The feed's claim is checked first, to refuse cheaply before any copying. The file's own
    // answer is checked later.
    if (!isNewerThanRunning(BuildIdentity{item.version, item.build}))
        return Failure{QStringLiteral("the update is not newer than the running version")};
    // A link to the image keeps pointing at the replaced file.
    const QFileInfo targetInfo(QFileInfo(target).canonicalFilePath());
    // canonicalFilePath is empty for a missing target, so the empty QFileInfo fails here.
    if (!targetInfo.exists() || !targetInfo.isFile())
        return Failure{QStringLiteral("the installed image is not a file")};
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("cannot read the download")};

    // The copy is closed for good before it runs: a file open for writing cannot be executed.
    QString stagedPath;
    {
        // Reserving the name in the target's directory keeps the later rename on one file system,
        // where it is atomic. The block closes the reservation at once.
        QTemporaryFile reserve(targetInfo.absolutePath() + QStringLiteral("/.orvane-update-XXXXXX"));
        if (!reserve.open())
            return Failure{QStringLiteral("cannot write next to the installed image: %1").arg(reserve.errorString())};
        reserve.setAutoRemove(false);
        stagedPath = reserve.fileName();
    }
    // Removes the staged copy on every early return below. Only a successful rename sets `keep`.
    struct RemoveUnlessKept
    {
        QString path;
        bool keep = false;
        ~RemoveUnlessKept()
        {
            if (!keep)
                QFile::remove(path);
        }
    } removal{stagedPath};
    QFile staged(stagedPath);
    if (!staged.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Failure{QStringLiteral("cannot write next to the installed image: %1").arg(staged.errorString())};
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(1 << 20);
        // An empty read before the end means a read error, so the loop cannot spin. A short write
        // fails the copy too.
        if (buffer.isEmpty() || staged.write(buffer) != buffer.size())
            return Failure{QStringLiteral("cannot copy the update: %1").arg(staged.errorString())};
    }
    // The bytes are on disk before the rename, so a crash never leaves a partly written image
    // under the target's name.
    if (!staged.flush() || ::fsync(staged.handle()) != 0)
        return Failure{QStringLiteral("cannot write the update to disk")};
    // The copy keeps the target's permissions, and the owner can always read, write and run it,
    // which the version probe needs.
    staged.setPermissions(targetInfo.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                          | QFileDevice::ExeOwner);
    staged.close();

    // What gets renamed is what was verified, whatever happened to the download meanwhile.
    const auto verdict = UpdateVerifier::verify(stagedPath, item.length, item.signature, publicKey);
    if (verdict != UpdateVerifier::Verdict::Valid)
        return Failure{QStringLiteral("the staged update is not valid: %1").arg(QLatin1String(UpdateVerifier::describe(verdict)))};
    // Only signed bytes are ever run, and what they say they are decides.
    const Result<BuildIdentity> identity = checkFileVersion(stagedPath, floor);
    if (!identity)
        return Failure{identity.error()};

    // rename() replaces the target in one step, so anything that runs the path sees either the
    // whole old image or the whole new one.
    if (std::rename(QFile::encodeName(stagedPath).constData(), QFile::encodeName(targetInfo.filePath()).constData()) != 0)
        return Failure{QStringLiteral("cannot replace the installed image: %1").arg(QString::fromLocal8Bit(strerror(errno)))};
    removal.keep = true;
    syncDirectory(targetInfo.absolutePath());
    return *identity;
}

Result<QString> handOver(const QString &source, const AppcastItem &item)
{
    // Falls back to the home folder when the platform names no downloads folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    if (!QDir().mkpath(dir))
        return Failure{QStringLiteral("cannot make the downloads folder")};
    const QString name = safeFileName(item);
    const QString base = QFileInfo(name).completeBaseName();
    const QString suffix = QFileInfo(name).suffix();
    QString dest = dir + u'/' + name;
    // Example: with "Orvane-2.1.AppImage" taken, the next tries are "Orvane-2.1-1.AppImage", then
    // "-2", and so on.
    for (int n = 1; QFileInfo::exists(dest); ++n)
        dest = dir + u'/' + base + u'-' + QString::number(n) + (suffix.isEmpty() ? QString() : QString(u'.' + suffix));
    // QFile::rename does not overwrite an existing file, and across file systems it copies and
    // then removes the source.
    if (!QFile::rename(source, dest))
        return Failure{QStringLiteral("cannot move the update into the downloads folder")};
    return dest;
}

} // namespace UpdateInstaller
