#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What tells one regular file from another that later takes its name: its size and its
// modification time (see isStill), with the device and inode it was read on. Cheap to read (one
// lstat), so it can be checked wherever a decision needs it.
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
    // of: the same size and the same whole second of modification time, whatever its device and
    // inode. A file written anew keeps both only by rare chance; a backup restored, a folder synced or a
    // home moved to another disk keeps both, with the time to the nanosecond or only to the
    // second (tar, rsync and cp -p differ by tool and file system). The inode decides nothing: a
    // file deleted and extracted again often gets its old inode number back with the fraction
    // of its time cut. Another file of the same size and the same second would pass: in practice
    // only a copy of this very file has both.
    bool isStill(const FileIdentity &now) const;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
