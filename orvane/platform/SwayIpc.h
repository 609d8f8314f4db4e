#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One request over sway's IPC socket ($SWAYSOCK): the "i3-ipc" magic, the payload length and
// the message type (both 32-bit, native byte order), then the payload; the reply has the same
// frame. Blocking, so it runs on worker threads.
class SwayIpc
{
public:
    enum Type : quint32 { RunCommand = 0, Subscribe = 2, GetOutputs = 3, WorkspaceEvent = 0x80000000u };
    // Larger payloads are refused: sway's replies and events are a few kilobytes.
    static constexpr quint32 maxPayloadBytes = 64u << 20;

    struct Frame
    {
        quint32 type = 0;
        QByteArray payload;
    };

    explicit SwayIpc(const QString &socketPath);

    static QByteArray frame(quint32 type, const QByteArray &payload);
    // Takes the first whole frame off the front of `buffer` (bytes as they came from the socket):
    // none while the buffer holds less than one frame. Fails when the buffer does not start with
    // a frame header or the header announces more than maxPayloadBytes; no later frame can be
    // found in such a stream.
    static Result<std::optional<Frame>> takeFrame(QByteArray &buffer);

    // The reply's payload, or why there is none when the socket failed.
    Result<QByteArray> request(quint32 type, const QByteArray &payload) const;

private:
    QString m_socketPath;
};
