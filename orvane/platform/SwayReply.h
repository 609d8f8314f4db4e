#pragma once

#include "Result.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

// What Orvane reads in the JSON payloads sway sends over its IPC socket.
namespace SwayReply {

// The output that shows a screen, from a GET_OUTPUTS reply: the output of the screen's name, else
// (our screens carry XWayland's names under XWayland) the active output at the screen's position.
// Fails too for a name that is not a plain connector name.
Result<QString> outputFor(const QByteArray &outputs, const QString &screenId, const QPoint &position);

// A RUN_COMMAND reply: fails with sway's reason when any of the commands failed.
Result<void> commandResult(const QByteArray &reply);

// Whether a "workspace" event tells of a change of the focused workspace.
bool isFocusChange(const QByteArray &workspaceEvent);

} // namespace SwayReply
