/*
 * Compares paths first by cleaned text, then by the device and inode of the folder holding each
 * one. stat follows symbolic links on the way to that folder, while the last name is compared only
 * as text.
 */
#include "FilePlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>

namespace FilePlace {

namespace {

// The device and inode of a folder, which together name it whatever path led there.
struct FolderIdentity
{
    dev_t device;
    ino_t inode;
    friend bool operator==(const FolderIdentity &, const FolderIdentity &) = default;
};

// Stats the parent of cleanPath (QFileInfo::path()), so "/a/b/c" stats "/a/b"; none when stat
// fails or finds something that is not a folder.
std::optional<FolderIdentity> folderOf(const QString &cleanPath)
{
    struct stat st {};
    if (stat(QFile::encodeName(QFileInfo(cleanPath).path()).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderIdentity{st.st_dev, st.st_ino};
}

} // namespace

bool same(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty() || !QDir::isAbsolutePath(a) || !QDir::isAbsolutePath(b))
        return false;
    const QString cleanA = QDir::cleanPath(a);
    const QString cleanB = QDir::cleanPath(b);
    if (cleanA == cleanB)
        return true;
    // Different last names end the comparison without touching the disk; an empty name, as for
    // "/", is refused too.
    if (QFileInfo(cleanA).fileName() != QFileInfo(cleanB).fileName() || QFileInfo(cleanA).fileName().isEmpty())
        return false;
    const std::optional<FolderIdentity> folderA = folderOf(cleanA);
    // folderA is tested first so that two parents that are both missing, whose empty optionals
    // would compare equal, do not count as the same.
    return folderA && folderA == folderOf(cleanB);
}

bool hasFolder(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && folderOf(QDir::cleanPath(path)).has_value();
}

} // namespace FilePlace
