#pragma once

#include "AppcastItem.h"
#include "BuildIdentity.h"
#include "Result.h"

#include <QString>
#include <optional>

// Puts a verified update in place. Safe to call from any thread.
namespace UpdateInstaller {

// Whether `candidate` is newer than the running application: a higher build, and a version that
// is not lower (when both versions are dotted numbers).
bool isNewerThanRunning(const BuildIdentity &candidate);

// What the verified update file at `path` says it is (UpdateVersionProbe), when it may replace
// the program: newer than the running application and not older than `floor`, the highest build
// installed so far (none when empty). Nothing else is ever installed, whatever the feed announced:
// an old signed release offered as "build 999999" says its own, older build and stays out.
Result<BuildIdentity> checkFileVersion(const QString &path, const QString &floor);

// What the verified update file at `path`, which is to be handed to the user, says it is (its
// version, for the log), when it is newer than the running application: a Debian package by its
// own control data (package "orvane" of a version above the running one, in the package manager's
// order: one that apt would take as an upgrade); any other file by asking it (checkFileVersion,
// with `floor`), so that a file that cannot say which release it is is not handed over either.
Result<QString> checkHandOverVersion(const QString &path, const QString &floor);

// The AppImage this process runs from ($APPIMAGE, as an absolute path to an existing file), or an
// empty string when it was installed otherwise.
QString runningAppImage();

// Replaces `target` (an AppImage) with the verified download `source`, atomically: the bytes are
// copied next to the target, verified again there (signature, then checkFileVersion with
// `floor`), and only then renamed over it. On any failure the target is left exactly as it was.
// The installed file's identity, or why nothing was installed.
Result<BuildIdentity> replaceAppImage(const QString &source, const QString &target, const AppcastItem &item,
                                      const QByteArray &publicKey, const QString &floor);

// Moves the verified download `source` into the user's downloads folder under a safe, unused
// name (from the address's last component when that is one plain file name) and returns its path.
Result<QString> handOver(const QString &source, const AppcastItem &item);

} // namespace UpdateInstaller
