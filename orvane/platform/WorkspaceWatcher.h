#pragma once

#include <QObject>

// Reports a change of the active workspace (virtual desktop). Made for the running desktop by
// create(): sway's IPC when $SWAYSOCK is set, KWin's virtual-desktop signal under KDE, the root
// window's _NET_CURRENT_DESKTOP on any other X11 desktop; none elsewhere.
class WorkspaceWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Null when this desktop offers no way to watch workspaces.
    static WorkspaceWatcher *create(QObject *parent);

signals:
    void activeSpaceChanged();
};
