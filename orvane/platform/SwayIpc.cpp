#include "SwayIpc.h"

#include <QLocalSocket>
#include <QtEndian>

#include <cstring>

namespace {
constexpr char magic[] = "i3-ipc";
constexpr int magicSize = 6;
constexpr int headerSize = magicSize + 8;
constexpr int timeoutMs = 10000;

bool readExactly(QLocalSocket &socket, char *to, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            return false;
        const qint64 n = socket.read(to + done, size - done);
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

SwayIpc::SwayIpc(const QString &socketPath)
    : m_socketPath(socketPath)
{
}

QByteArray SwayIpc::frame(quint32 type, const QByteArray &payload)
{
    QByteArray out(magic, magicSize);
    const quint32 header[2] = {quint32(payload.size()), type};
    out.append(reinterpret_cast<const char *>(header), sizeof header);
    return out + payload;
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
    char header[headerSize];
    if (!readExactly(socket, header, headerSize) || std::memcmp(header, magic, magicSize) != 0)
        return Failure{QStringLiteral("sway sent no valid reply")};
    quint32 fields[2];
    std::memcpy(fields, header + magicSize, sizeof fields);
    if (fields[1] != type || fields[0] > (64u << 20))
        return Failure{QStringLiteral("sway sent no valid reply")};
    QByteArray reply(static_cast<qsizetype>(fields[0]), Qt::Uninitialized);
    if (!readExactly(socket, reply.data(), reply.size()))
        return Failure{QStringLiteral("sway's reply was cut short")};
    return reply;
}
