#pragma once

#include "FileError.h"

#include <QFileDevice>
#include <QString>
#include <optional>

// Small additions to the file system that several parts share.
class FileManager
{
public:
    // The code and text of the error given when a folder is wanted where something else lies.
    static constexpr int notADirectoryCode = 100017;
    static constexpr char notADirectoryText[] = "URL already exists but is not a directory";

    // The absolute path of the running executable. Always a path: where /proc cannot tell
    // (`selfLink` unreadable), the program's path as Qt knows it.
    static QString executablePath();
    static QString executablePath(const char *selfLink);

    // The bytes that the regular files under `folder` (hidden ones and subfolders included)
    // occupy on disk: st_blocks * 512 of each, links not followed. Stops at the first error.
    static std::optional<quint64> allocatedSizeOfDirectory(const QString &folder, FileError *error = nullptr);

    // Makes sure a folder exists at `folder`. An existing folder is left alone; anything else in
    // the way is the notADirectoryCode error. Every folder made here gets `permissions` when given
    // (whatever the umask), else what the umask leaves of 0777.
    static bool createDirectoryIfNeeded(const QString &folder, bool withIntermediateDirectories = true,
                                        FileError *error = nullptr,
                                        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Whether files can be made in `folder`, found by making and removing a file there (a folder
    // that can be listed but not written, a read-only mount, a full disk all say no).
    static bool isWritableDirectory(const QString &folder, FileError *error = nullptr);

    // The account's home folder from the user database (not $HOME, which a sandbox may change).
    static QString realHomeDirectory();

    // Renames `from` to `to` only when nothing is at `to`: a file that is there stays, and the
    // move fails with EEXIST. Atomic where the file system can refuse for us (RENAME_NOREPLACE,
    // else a hard link); on one that can do neither, a check just before the rename.
    static bool moveWithoutReplacing(const QString &from, const QString &to, FileError *error = nullptr);
};
