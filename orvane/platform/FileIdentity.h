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

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
