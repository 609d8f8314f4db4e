#pragma once

#include "WorkspaceWatcher.h"

#include <QByteArray>

class QLocalSocket;

// Subscribes to sway's "workspace" events over its IPC socket and reports each focus change.
class SwayWorkspaceWatcher : public WorkspaceWatcher
{
    Q_OBJECT
public:
    explicit SwayWorkspaceWatcher(const QString &socketPath, QObject *parent = nullptr);

private:
    void readFrames();

    QLocalSocket *m_socket;
    QByteArray m_buffer;
};
