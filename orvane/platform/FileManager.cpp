#include "FileManager.h"

#include "OwnFileChanges.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

FileError errnoError(int code, const QString &path)
{
    return {code, QString::fromLocal8Bit(std::strerror(code)) + u": " + path};
}

void report(FileError *out, FileError e)
{
    if (out)
        *out = std::move(e);
}

// Sums the regular files below the open folder `fd` (which this takes over). Returns the errno of
// the first failure, 0 on success.
int sumFolder(int fd, quint64 &total, QString &failedPath, const QByteArray &path)
{
    DIR *dir = fdopendir(fd);
    if (!dir) {
        const int err = errno;
        close(fd);
        failedPath = QFile::decodeName(path);
        return err;
    }
    int result = 0;
    errno = 0;
    while (dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QByteArray childPath = path + '/' + name;
        struct stat st {};
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result = errno;
            failedPath = QFile::decodeName(childPath);
            break;
        }
        if (S_ISREG(st.st_mode)) {
            total += quint64(st.st_blocks) * 512;
        } else if (S_ISDIR(st.st_mode)) {
            const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                result = errno;
                failedPath = QFile::decodeName(childPath);
                break;
            }
            result = sumFolder(child, total, failedPath, childPath);
            if (result != 0)
                break;
        }
        errno = 0;
    }
    if (result == 0 && errno != 0) {
        result = errno;
        failedPath = QFile::decodeName(path);
    }
    closedir(dir);
    return result;
}

} // namespace

QString FileManager::executablePath()
{
    // /proc/self/exe names the running program; readlink gives no length up front, so grow the
    // buffer until the whole target fits.
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return QString();
        if (size_t(n) < buffer.size())
            return QFile::decodeName(QByteArray(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<quint64> FileManager::allocatedSizeOfDirectory(const QString &folder, FileError *error)
{
    const QByteArray path = QFile::encodeName(folder);
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        report(error, errnoError(errno, folder));
        return std::nullopt;
    }
    quint64 total = 0;
    QString failedPath;
    if (const int err = sumFolder(fd, total, failedPath, path)) {
        report(error, errnoError(err, failedPath));
        return std::nullopt;
    }
    return total;
}

namespace {
// mkdir, written down as the program's own change when it made the folder; errno as mkdir left it.
int makeFolder(const QString &folder)
{
    OwnFileChanges::begin(folder);
    const int result = mkdir(QFile::encodeName(folder).constData(), 0777);
    const int error = errno;
    if (result == 0)
        OwnFileChanges::done(folder);
    else
        OwnFileChanges::abandon(folder);
    errno = error;
    return result;
}
} // namespace

bool FileManager::createDirectoryIfNeeded(const QString &folder, bool withIntermediateDirectories, FileError *error)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        report(error, {notADirectoryCode, QString::fromLatin1(notADirectoryText)});
        return false;
    }
    if (withIntermediateDirectories) {
        // Walk down from the root so that the first failing component gives the error.
        const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
        const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
        QString current;
        for (const QString &part : parts) {
            current += u'/' + part;
            const QByteArray p = QFile::encodeName(current);
            if (makeFolder(current) == 0)
                continue;
            int err = errno;
            struct stat existing {};
            if (err == EEXIST) {
                if (stat(p.constData(), &existing) == 0) {
                    if (S_ISDIR(existing.st_mode))
                        continue;
                    // Something else lies in the way: the wanted folder itself, or a parent.
                    if (current == clean)
                        report(error, {notADirectoryCode, QString::fromLatin1(notADirectoryText)});
                    else
                        report(error, errnoError(ENOTDIR, current));
                    return false;
                }
                err = errno;
            }
            report(error, errnoError(err, current));
            return false;
        }
        return true;
    }
    if (makeFolder(folder) != 0) {
        report(error, errnoError(errno, folder));
        return false;
    }
    return true;
}

QString FileManager::realHomeDirectory()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] != '\0')
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

bool FileManager::isWritableDirectory(const QString &folder, FileError *error)
{
    // A name chosen here, written down as ours before the file exists (a watch of the folder
    // then knows the probe's events for the program's own).
    const QString probeName =
        QDir(folder).filePath(QStringLiteral(".orvane-write-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
    OwnFileChanges::Scope own({probeName});
    const QByteArray probe = QFile::encodeName(probeName);
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        report(error, errnoError(errno, folder));
        return false;
    }
    // One byte: a disk too full for any data refuses it even where an empty file fits.
    const bool written = ::write(fd, "x", 1) == 1;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.constData());
    if (!written) {
        report(error, errnoError(writeError, folder));
        return false;
    }
    return true;
}

bool FileManager::moveWithoutReplacing(const QString &from, const QString &to, FileError *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const auto failed = [error](int code) {
        if (error)
            *error = FileError{code, QString::fromLocal8Bit(std::strerror(code))};
        return false;
    };
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return failed(errno);
    // The file system cannot refuse a rename for us; a hard link refuses a taken name as well.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return failed(EEXIST);
    // Neither (FAT and the like): only the moment between the check and the rename is open.
    struct stat info;
    if (::lstat(target.constData(), &info) == 0)
        return failed(EEXIST);
    return ::rename(source.constData(), target.constData()) == 0 || failed(errno);
}
