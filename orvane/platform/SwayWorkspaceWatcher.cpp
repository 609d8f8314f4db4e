#include "SwayWorkspaceWatcher.h"

#include "Logging.h"
#include "SwayIpc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <cstring>

namespace {
constexpr quint32 subscribeType = 2;
constexpr quint32 workspaceEvent = 0x80000000u;
constexpr int headerSize = 6 + 4 + 4; // "i3-ipc", length, type
} // namespace

SwayWorkspaceWatcher::SwayWorkspaceWatcher(const QString &socketPath, QObject *parent)
    : WorkspaceWatcher(parent)
    , m_socket(new QLocalSocket(this))
{
    connect(m_socket, &QLocalSocket::connected, this,
            [this] { m_socket->write(SwayIpc::frame(subscribeType, QByteArrayLiteral("[\"workspace\"]"))); });
    connect(m_socket, &QLocalSocket::readyRead, this, &SwayWorkspaceWatcher::readFrames);
    connect(m_socket, &QLocalSocket::errorOccurred, this,
            [this] { qCDebug(lcPlatform) << "sway workspace events:" << m_socket->errorString(); });
    m_socket->connectToServer(socketPath);
}

void SwayWorkspaceWatcher::readFrames()
{
    m_buffer += m_socket->readAll();
    while (m_buffer.size() >= headerSize) {
        quint32 length = 0, type = 0;
        std::memcpy(&length, m_buffer.constData() + 6, 4);
        std::memcpy(&type, m_buffer.constData() + 10, 4);
        if (m_buffer.size() < headerSize + qsizetype(length))
            return;
        const QByteArray payload = m_buffer.mid(headerSize, length);
        m_buffer.remove(0, headerSize + length);
        if (type == workspaceEvent
            && QJsonDocument::fromJson(payload).object().value(QStringLiteral("change")).toString() == u"focus")
            emit activeSpaceChanged();
    }
}
