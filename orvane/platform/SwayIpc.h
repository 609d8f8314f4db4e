#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

// One request over sway's IPC socket ($SWAYSOCK): the "i3-ipc" magic, the payload length and
// the message type (both 32-bit, native byte order), then the payload; the reply has the same
// frame. Blocking, so it runs on worker threads.
class SwayIpc
{
public:
    enum Type : quint32 { RunCommand = 0, GetOutputs = 3 };

    explicit SwayIpc(const QString &socketPath);

    static QByteArray frame(quint32 type, const QByteArray &payload);

    // The reply's payload, or why there is none when the socket failed.
    Result<QByteArray> request(quint32 type, const QByteArray &payload) const;

private:
    QString m_socketPath;
};
