#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What tells one regular file from another that later takes its name: the device and inode it
// lives in, its size, and its modification time to the nanosecond. A file that is renamed keeps
// all four; one written again in place gets a new time; one moved or copied into its place is
// another inode. Cheap to read (one lstat), so it can be checked wherever a decision needs it.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since the epoch

    // The identity of the regular file at `path`, not following a symbolic link; none for
    // anything else (a link, a folder, nothing at all). Any thread.
    static std::optional<FileIdentity> of(const QString &path);

    // The whole second of the modification time (rounded down, as tools that keep only seconds do).
    qint64 modifiedSecond() const;

    // Whether `now` (read later under the same name) is still the file this identity was taken
    // of. On the same inode of the same device it must be unchanged to the nanosecond: only a
    // write or a touch changes a file's time in place. On another inode or device the file was
    // written anew by a backup restored, a folder synced or a home moved to another disk; those
    // keep the size and the modification time, to the nanosecond or only to the second (tar,
    // rsync and cp -p differ by tool and file system), so the size and the whole second decide.
    // Another file of the same size and the same second would pass: in practice only a copy of
    // this very file has both.
    bool isStill(const FileIdentity &now) const;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
