#pragma once

#include "AppcastItem.h"
#include "Result.h"

#include <QString>
#include <optional>

// Puts a verified update in place. Safe to call from any thread.
namespace UpdateInstaller {

// Whether `item` is newer than the running application: a higher build, and a version that is
// not lower (when both versions are dotted numbers). Nothing else is ever installed, whatever its
// signature says: an old signed release announced under a new build stays out.
bool isNewerThanRunning(const AppcastItem &item);

// The AppImage this process runs from ($APPIMAGE, as an absolute path to an existing file), or an
// empty string when it was installed otherwise.
QString runningAppImage();

// Replaces `target` (an AppImage) with the verified download `source`, atomically: the bytes are
// copied next to the target, verified again there, and only then renamed over it. On any failure
// the target is left exactly as it was; an item that is not newer than the running application
// is refused before anything is touched. A failure says why.
Result<void> replaceAppImage(const QString &source, const QString &target, const AppcastItem &item,
                             const QByteArray &publicKey);

// Moves the verified download `source` into the user's downloads folder under a safe, unused
// name (from the address's last component when that is one plain file name) and returns its path.
Result<QString> handOver(const QString &source, const AppcastItem &item);

} // namespace UpdateInstaller
