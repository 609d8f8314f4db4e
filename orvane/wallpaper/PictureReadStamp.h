#pragma once

#include "FileIdentity.h"

#include <QString>

#include <optional>

// Which file a worker's read of the picture folder read: where it lay, and its identity (device,
// inode, size, modification time) taken just before the read. A read waits before what it found
// is stored (behind slower reads, at least for the GUI thread), and the file may change, go or
// stop being in the picture folder meanwhile: the stamp tells whether the read still holds.
class PictureReadStamp
{
public:
    enum class Standing {
        Current, // the same file, where it lay: what was read may be stored
        Changed, // another file or other bytes under that name: to be read again
        Gone,    // nothing to store under that name any more, or no longer in the picture folder
    };

    // Just before the file at `path` is read. Any thread.
    static PictureReadStamp take(const QString &path);

    // Whether the read still holds, the picture folder now being `folder`. Any thread (the GUI
    // thread, just before what was read is stored).
    Standing standing(const QString &folder) const;

private:
    QString m_path;
    std::optional<FileIdentity> m_identity;
};
