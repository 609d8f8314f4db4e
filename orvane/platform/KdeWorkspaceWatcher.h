#pragma once

#include "WorkspaceWatcher.h"

// KWin's virtual-desktop manager announces the current desktop on the session bus
// (org.kde.KWin.VirtualDesktopManager.currentChanged), under X11 and Wayland alike.
class KdeWorkspaceWatcher : public WorkspaceWatcher
{
    Q_OBJECT
public:
    explicit KdeWorkspaceWatcher(QObject *parent = nullptr);

private slots:
    void currentChanged(const QString &desktopId);
};
