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

std::optional<QByteArray> SwayIpc::request(quint32 type, const QByteArray &payload, QString *error) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        *error = QStringLiteral("cannot reach sway at %1: %2").arg(m_socketPath, socket.errorString());
        return std::nullopt;
    }
    const QByteArray message = frame(type, payload);
    if (socket.write(message) != message.size() || !socket.waitForBytesWritten(timeoutMs)) {
        *error = QStringLiteral("cannot write to sway: %1").arg(socket.errorString());
        return std::nullopt;
    }
    char header[headerSize];
    if (!readExactly(socket, header, headerSize) || std::memcmp(header, magic, magicSize) != 0) {
        *error = QStringLiteral("sway sent no valid reply");
        return std::nullopt;
    }
    quint32 fields[2];
    std::memcpy(fields, header + magicSize, sizeof fields);
    if (fields[1] != type || fields[0] > (64u << 20)) {
        *error = QStringLiteral("sway sent no valid reply");
        return std::nullopt;
    }
    QByteArray reply(static_cast<qsizetype>(fields[0]), Qt::Uninitialized);
    if (!readExactly(socket, reply.data(), reply.size())) {
        *error = QStringLiteral("sway's reply was cut short");
        return std::nullopt;
    }
    return reply;
}
