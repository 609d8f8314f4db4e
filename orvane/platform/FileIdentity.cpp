/*
 * Takes an identity with one lstat and compares two identities by size and the whole second of
 * their modification times.
 */
#include "FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat st {};
    // lstat does not follow a link, so a symbolic link, like a folder or a failed call, gives
    // none.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec)};
}

qint64 FileIdentity::modifiedSecond() const
{
    // For -1 ns: -1 / 1e9 is 0 and the remainder is -1, so the result is -1; for 1'500'000'000 ns
    // it is 1.
    constexpr qint64 nsPerSecond = 1'000'000'000;
    // Rounded down for times before the epoch too (division alone rounds towards zero).
    return modifiedNs / nsPerSecond - (modifiedNs % nsPerSecond < 0 ? 1 : 0);
}

bool FileIdentity::isStill(const FileIdentity &now) const
{
    return now.size == size && now.modifiedSecond() == modifiedSecond();
}
