/*
 * Keeps one instance per user through a local socket. claim() takes a lock file, probes the
 * socket, then listens. accept() drops peers of other users and arms a timeout. read() answers one
 * line and either keeps the parsed request or delivers it, depending on startDelivering(). send()
 * and readAnswer() are the client side of the same one-line JSON and "ok"/"error" exchange.
 */
#include "SingleInstance.h"

#include "Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int requestTimeoutMs = 5000;

QByteArray answer(const QString &error)
{
    return error.isEmpty() ? QByteArrayLiteral("ok\n") : "error: " + error.toUtf8() + '\n';
}
} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_path(socketPath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    // $XDG_RUNTIME_DIR (Qt makes a private one under /tmp when the session gives none).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/orvane";
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Claim SingleInstance::claim(QString *error)
{
    // Two launches at the same moment must not both take over the socket.
    QLockFile lock(m_path + u".lock");
    // A lock older than 10 s counts as stale, so a launch that died holding it blocks the others
    // only that long; tryLock waits up to 5 s.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(requestTimeoutMs)) {
        if (error)
            *error = QStringLiteral("the start-up lock %1.lock is held").arg(m_path);
        return Claim::Failed;
    }
    {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        // A server that accepts within one second is a live instance; returning here releases the
        // lock as `lock` leaves scope.
        if (probe.waitForConnected(1000))
            return Claim::AnotherRunning;
    }
    // Nobody answers: a socket file left behind by an ended instance is taken over.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return Claim::Failed;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return Claim::Listening;
}

bool SingleInstance::isSameUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the uid of the connecting process; a failing getsockopt counts as another
    // user.
    return getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == getuid();
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(socket)) {
            qCWarning(lcPlatform) << "single-instance socket: refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A client that sends no full line within 5 s is cut off; the timer is dropped together
        // with the socket.
        QTimer::singleShot(requestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Read at once as well, since data may have arrived before readyRead was connected.
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        // Without a newline, more than maxRequestBytes in the buffer can never become a valid
        // request, so the client is told and dropped; otherwise the next readyRead is awaited.
        if (socket->bytesAvailable() > maxRequestBytes) {
            socket->write(answer(QStringLiteral("request too long")));
            socket->disconnectFromServer();
        }
        return;
    }
    const Result<Request> request = parse(socket->readLine(maxRequestBytes + 1));
    // One request per connection: further data is ignored, and the answer goes out before delivery
    // so the client does not wait on the handlers.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(answer(request.error()));
    socket->flush();
    socket->disconnectFromServer();
    if (!request) {
        qCWarning(lcPlatform).noquote() << "single-instance socket: refused a request:" << request.error();
        return;
    }
    // Before startDelivering(), valid requests are kept in arrival order, although the client was
    // already told "ok".
    if (!m_delivering) {
        m_kept << *request;
        return;
    }
    deliver(*request);
}

void SingleInstance::deliver(const Request &request)
{
    if (request.reopen)
        emit reopenRequested();
    else
        emit pushReceived(request.push);
}

void SingleInstance::startDelivering()
{
    // The flag is set first, so a request read while the kept ones are emitted goes straight to
    // deliver() rather than into m_kept.
    m_delivering = true;
    const QList<Request> kept = std::exchange(m_kept, {});
    for (const Request &request : kept)
        deliver(request);
}

Result<SingleInstance::Request> SingleInstance::parse(const QByteArray &line)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &parseError);
    const QJsonObject object = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Failure{QStringLiteral("not a JSON object")};
    // Exactly one key is allowed: {"reopen": false} or {"reopen": true, "x": 1} are refused.
    if (object.size() == 1 && object.value(u"reopen") == QJsonValue(true))
        return Request{.reopen = true, .push = {}};
    if (object.size() == 1 && object.value(u"push").isObject())
        return Request{.reopen = false, .push = object.value(u"push").toObject().toVariantMap()};
    return Failure{QStringLiteral("unknown request (expected \"reopen\" or a \"push\" object)")};
}

Result<void> SingleInstance::send(const QString &socketPath, const QJsonObject &request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return Failure{QStringLiteral("no running Orvane answers on %1").arg(socketPath)};
    const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    if (line.size() > maxRequestBytes)
        return Failure{QStringLiteral("the request is longer than %1 bytes").arg(maxRequestBytes)};
    socket.write(line);
    if (!socket.waitForBytesWritten(timeoutMs))
        return Failure{socket.errorString()};
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return Failure{QStringLiteral("the running Orvane did not answer")};
    }
    return readAnswer(socket.readLine());
}

Result<void> SingleInstance::readAnswer(const QByteArray &line)
{
    const QByteArray reply = line.trimmed();
    if (reply == "ok")
        return {};
    // An answer without the "error: " prefix becomes the reason as it stands, so an empty line is
    // a failure with empty text.
    return Failure{QString::fromUtf8(reply.startsWith("error: ") ? reply.mid(7) : reply)};
}
