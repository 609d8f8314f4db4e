/*
 * Builds and parses sway IPC frames and runs one blocking request-and-reply exchange. frame() puts
 * the magic and two 32-bit header fields in native byte order in front of a payload. takeFrame()
 * peels whole frames off the front of a growing byte buffer and reports "not yet" until enough
 * bytes have arrived. request() opens a fresh socket for each call, writes one frame, then
 * alternates takeFrame() and socket reads until a reply arrives or a wait times out. No state is
 * shared between calls except the socket path.
 */
#include "SwayIpc.h"

#include <QLocalSocket>

#include <cstring>

namespace {
constexpr char magic[] = "i3-ipc";
constexpr int magicSize = 6;
// The header is the magic followed by the length and type fields of 4 bytes each, so 6 + 8 = 14
// bytes.
constexpr int headerSize = magicSize + 8;
// Applies to each wait (connect, write, each read) separately, so a reply that needs several reads
// can take longer in total.
constexpr int timeoutMs = 10000;
} // namespace

SwayIpc::SwayIpc(const QString &socketPath)
    : m_socketPath(socketPath)
{
}

QByteArray SwayIpc::frame(quint32 type, const QByteArray &payload)
{
    QByteArray out(magic, magicSize);
    // The length comes first, then the type, both in the host's byte order; sizeof header is 8.
    const quint32 header[2] = {quint32(payload.size()), type};
    out.append(reinterpret_cast<const char *>(header), sizeof header);
    return out + payload;
}

Result<std::optional<SwayIpc::Frame>> SwayIpc::takeFrame(QByteArray &buffer)
{
    // Only as many bytes as the buffer holds are compared, so a partial magic passes as "not yet"
    // while any wrong byte fails at once; an empty buffer compares zero bytes and passes.
    if (std::memcmp(buffer.constData(), magic, std::min<size_t>(magicSize, buffer.size())) != 0)
        return Failure{QStringLiteral("sway sent no valid reply")};
    if (buffer.size() < headerSize)
        return std::optional<Frame>();
    quint32 fields[2];
    std::memcpy(fields, buffer.constData() + magicSize, sizeof fields);
    // The length is checked before any payload is awaited, so a header announcing too much cannot
    // make the caller buffer up to 4 GiB.
    if (fields[0] > maxPayloadBytes)
        return Failure{QStringLiteral("sway sent no valid reply")};
    // Example: a 20-byte buffer whose header announces 10 bytes holds only 6 payload bytes, so
    // there is no frame yet.
    if (buffer.size() - headerSize < qsizetype(fields[0]))
        return std::optional<Frame>();
    Frame frame{fields[1], buffer.mid(headerSize, fields[0])};
    // Only this frame's bytes are removed, so any bytes of the next frame stay for the next call.
    buffer.remove(0, headerSize + qsizetype(fields[0]));
    return std::optional(std::move(frame));
}

Result<QByteArray> SwayIpc::request(quint32 type, const QByteArray &payload) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return Failure{QStringLiteral("cannot reach sway at %1: %2").arg(m_socketPath, socket.errorString())};
    const QByteArray message = frame(type, payload);
    if (socket.write(message) != message.size() || !socket.waitForBytesWritten(timeoutMs))
        return Failure{QStringLiteral("cannot write to sway: %1").arg(socket.errorString())};
    QByteArray buffer;
    for (;;) {
        const auto reply = takeFrame(buffer);
        if (!reply)
            return Failure{reply.error()};
        if (*reply) {
            // A frame whose type differs from the request's ends the request as no valid reply; it
            // is not skipped.
            if ((*reply)->type != type)
                return Failure{QStringLiteral("sway sent no valid reply")};
            return (*reply)->payload;
        }
        // Waits only when nothing unread is left. On a timeout, less than a header buffered means
        // no reply ever started; otherwise the reply stopped mid-frame.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) {
            return Failure{buffer.size() < headerSize ? QStringLiteral("sway sent no valid reply")
                                                      : QStringLiteral("sway's reply was cut short")};
        }
        // Each pass reads at most one largest frame (64 MiB plus the header), and the next
        // takeFrame() call checks the grown buffer again.
        buffer += socket.read(std::min<qint64>(socket.bytesAvailable(), maxPayloadBytes + headerSize));
    }
}
