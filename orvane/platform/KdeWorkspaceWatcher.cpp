/*
 * Turns KWin's currentChanged signal on the session bus into activeSpaceChanged, dropping the
 * desktop id the signal carries.
 */
#include "KdeWorkspaceWatcher.h"

#include "Logging.h"

#include <QDBusConnection>

KdeWorkspaceWatcher::KdeWorkspaceWatcher(QObject *parent)
    : WorkspaceWatcher(parent)
{
    const bool ok = QDBusConnection::sessionBus().connect(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/VirtualDesktopManager"),
        QStringLiteral("org.kde.KWin.VirtualDesktopManager"), QStringLiteral("currentChanged"), this,
        SLOT(currentChanged(QString)));
    // A failed connect is only logged, and the watcher then never hears of desktop changes.
    if (!ok)
        qCDebug(lcPlatform) << "KWin's virtual desktops are not watched: no session bus";
}

void KdeWorkspaceWatcher::currentChanged(const QString &)
{
    emit activeSpaceChanged();
}
