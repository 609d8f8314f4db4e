#pragma once

#include "AppcastItem.h"

#include <QString>
#include <optional>

// Puts a verified update in place. Safe to call from any thread.
namespace UpdateInstaller {

// The AppImage this process runs from ($APPIMAGE, as an absolute path to an existing file), or an
// empty string when it was installed otherwise.
QString runningAppImage();

// Replaces `target` (an AppImage) with the verified download `source`, atomically: the bytes are
// copied next to the target, verified again there, and only then renamed over it. On any failure
// the target is left exactly as it was. `error` receives the reason.
bool replaceAppImage(const QString &source, const QString &target, const AppcastItem &item,
                     const QByteArray &publicKey, QString *error);

// Moves the verified download `source` into the user's downloads folder under a safe, unused
// name (from the address's last component when that is one plain file name) and returns its path.
std::optional<QString> handOver(const QString &source, const AppcastItem &item, QString *error);

} // namespace UpdateInstaller
