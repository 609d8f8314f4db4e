#pragma once

#include <QString>

// Where a path leads, as the file system sees it. The same folder can be reached by several
// paths (a symbolic link on the way, a bind mount, a home folder reached under a new path), so a
// path recorded earlier is compared with one read now by the folder both lead to, not by text.
namespace FilePlace {

// Whether the absolute paths `a` and `b` name the same entry: the same path once cleaned ("."
// and ".." resolved in the text), or the same name in one folder that both reach (the same device
// and inode after following symbolic links; both folders must be there now). The entry itself is
// compared by name, never followed. Any thread.
bool same(const QString &a, const QString &b);

// Whether the folder that holds `path` is there now (symbolic links followed): a folder on a
// disk that is not mounted, or one moved away, is not. Any thread.
bool hasFolder(const QString &path);

} // namespace FilePlace
