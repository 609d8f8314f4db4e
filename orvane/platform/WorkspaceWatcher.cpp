/*
 * Picks a watcher by checking sway, then KDE, then X11, and returns the first that matches. Under
 * sway with XWayland the sway watcher therefore wins.
 */
#include "WorkspaceWatcher.h"

#include "KdeWorkspaceWatcher.h"
#include "Logging.h"
#include "SwayWorkspaceWatcher.h"
#include "X11WorkspaceWatcher.h"

#include <QGuiApplication>

WorkspaceWatcher *WorkspaceWatcher::create(QObject *parent)
{
    const QString swaySocket = qEnvironmentVariable("SWAYSOCK");
    if (!swaySocket.isEmpty())
        return new SwayWorkspaceWatcher(swaySocket, parent);
    // XDG_CURRENT_DESKTOP is a colon-separated list; any entry equal to KDE matches.
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(QStringLiteral("KDE")))
        return new KdeWorkspaceWatcher(parent);
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        auto *watcher = new X11WorkspaceWatcher(parent);
        // An X11 watcher that cannot start is deleted, and the function falls through to returning
        // null.
        if (watcher->isValid())
            return watcher;
        delete watcher;
    }
    qCDebug(lcPlatform) << "workspace changes are not watched on this desktop";
    return nullptr;
}
