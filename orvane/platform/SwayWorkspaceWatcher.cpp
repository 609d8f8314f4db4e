/*
 * Keeps one long-lived connection to sway. Once connected it subscribes to workspace events; each
 * readyRead then appends to m_buffer and drains every whole frame, emitting activeSpaceChanged for
 * focus changes. Socket errors are only logged, while a broken frame aborts the socket for good.
 */
#include "SwayWorkspaceWatcher.h"

#include "Logging.h"
#include "SwayIpc.h"
#include "SwayReply.h"

#include <QLocalSocket>

SwayWorkspaceWatcher::SwayWorkspaceWatcher(const QString &socketPath, QObject *parent)
    : WorkspaceWatcher(parent)
    , m_socket(new QLocalSocket(this))
{
    connect(m_socket, &QLocalSocket::connected, this, [this] {
        // Sent from the connected handler so that it goes out only once the socket is up; sway's
        // answer arrives as a frame of type Subscribe and is ignored below.
        m_socket->write(SwayIpc::frame(SwayIpc::Subscribe, QByteArrayLiteral("[\"workspace\"]")));
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &SwayWorkspaceWatcher::readFrames);
    connect(m_socket, &QLocalSocket::errorOccurred, this,
            [this] { qCDebug(lcPlatform) << "sway workspace events:" << m_socket->errorString(); });
    m_socket->connectToServer(socketPath);
}

void SwayWorkspaceWatcher::readFrames()
{
    m_buffer += m_socket->readAll();
    for (;;) {
        const auto frame = SwayIpc::takeFrame(m_buffer);
        if (!frame) {
            // Nothing after a broken frame can be read: stop listening rather than buffer on.
            qCWarning(lcPlatform).noquote() << "sway workspace events:" << frame.error();
            m_buffer.clear();
            m_socket->abort();
            return;
        }
        // An incomplete frame stays in m_buffer until the next readyRead.
        if (!*frame)
            return;
        // Only workspace event frames whose change is "focus" emit; every other frame is dropped.
        if ((*frame)->type == SwayIpc::WorkspaceEvent && SwayReply::isFocusChange((*frame)->payload))
            emit activeSpaceChanged();
    }
}
