#include "HeifDecoderForkServer.h"

#include "Clock.h"
#include "DecoderProtocol.h"
#include "DescriptorMessage.h"
#include "HeifDecoderStrays.h"
#include "HeifDecoderTimer.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString cannot = QStringLiteral("the HEIF decoder could not be started");

QString systemError(const QString &what, int error = errno)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(error)));
}

qint64 now()
{
    return Clock::shared()->monotonicMs();
}

} // namespace

struct HeifDecoderForkServer::Server
{
    QString executable;
    QStringList arguments;
    UniqueFd socket;
    pid_t pid = 0;
    uint32_t sequence = 0; // of the request sent last
    qint64 lastAsked = 0;  // monotonic ms

    ~Server()
    {
        socket.reset();
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    static Result<std::unique_ptr<Server>> start(const QString &executable, const QStringList &arguments);
    // Ends it after a request it did not answer, in time or at all, and with it every decoder it
    // forked that was not taken on: the answer that was lost may have named one. Reaped when this
    // object goes.
    void endUnanswered()
    {
        socket.reset();
        kill(pid, SIGKILL);
        // Ended but not reaped: its pid names its session alone while the session is searched.
        siginfo_t info{};
        while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        HeifDecoderStrays::end(pid);
    }
    // Sends a request for a decoder on `decoderSocket`; false when the server takes none.
    bool ask(int decoderSocket);
    // Its answer, waited for at most `answerMs`; none when it gave none.
    std::optional<DecoderProtocol::Forked> answer(int answerMs);
};

Result<std::unique_ptr<HeifDecoderForkServer::Server>> HeifDecoderForkServer::Server::start(const QString &executable,
                                                                                            const QStringList &arguments)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return Failure{systemError(cannot)};
    UniqueFd ours(pair[0]);
    const UniqueFd theirsAnywhere(pair[1]);
    // Above the descriptors the process is given (0 to 3), so that none is overwritten before it moved.
    const UniqueFd theirs(fcntl(theirsAnywhere.get(), F_DUPFD_CLOEXEC, 10));
    if (!theirs)
        return Failure{systemError(cannot)};

    // Its standard streams lead nowhere, its socket is descriptor 3, and nothing else of this
    // process reaches it (nor its decoders): not a descriptor, not a blocked or ignored signal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A session of its own: no controlling terminal to type into (TIOCSTI) or open (/dev/tty),
    // and as it leads the session, none its decoders could take. And none of the program's
    // environment: it may hold what a decoder has no business seeing, and the dynamic loader and
    // the libraries' constructors read it before the decoder's main() could clear it; the codecs
    // need none of it. Its two settings: the C library's heap in huge pages where the system gives
    // them on request, since a new process for every picture faults in every page it touches (a
    // 4 KiB page at a time, as many faults as the decode's own work on a virtual machine); and
    // every library function bound once, in the server, not again in each decoder at its first
    // call.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    char hugePages[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    char bindNow[] = "LD_BIND_NOW=1";
    char *const noEnvironment[] = {hugePages, bindNow, nullptr};

    QList<QByteArray> encoded{QFile::encodeName(executable)};
    for (const QString &argument : arguments)
        encoded.append(QFile::encodeName(argument));
    encoded.append("--parent");
    encoded.append(QByteArray::number(getpid()));
    QList<char *> argv;
    for (QByteArray &argument : encoded)
        argv.append(argument.data());
    argv.append(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv.first(), &actions, &attributes, argv.data(), noEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return Failure{systemError(cannot + u": " + executable, error)};
    auto server = std::make_unique<Server>();
    server->executable = executable;
    server->arguments = arguments;
    server->socket = std::move(ours);
    server->pid = pid;
    return server;
}

bool HeifDecoderForkServer::Server::ask(int decoderSocket)
{
    DecoderProtocol::Fork request;
    request.sequence = ++sequence;
    return DescriptorMessage::send(socket.get(), &request, sizeof request, &decoderSocket, 1);
}

std::optional<DecoderProtocol::Forked> HeifDecoderForkServer::Server::answer(int answerMs)
{
    const QDeadlineTimer deadline(answerMs);
    for (;;) {
        pollfd readable{socket.get(), POLLIN, 0};
        const int ready = poll(&readable, 1, int(qMin<qint64>(deadline.remainingTime(), INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        DecoderProtocol::Forked forked;
        const ssize_t got = recv(socket.get(), &forked, sizeof forked, MSG_TRUNC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != ssize_t(sizeof forked) || forked.sequence != sequence)
            return std::nullopt;
        return forked;
    }
}

HeifDecoderForkServer::HeifDecoderForkServer() = default;

HeifDecoderForkServer::~HeifDecoderForkServer() = default;

Result<HeifDecoderForkServer::Server *> HeifDecoderForkServer::server(const QString &executable, const QStringList &arguments)
{
    if (m_server && (m_server->executable != executable || m_server->arguments != arguments))
        m_server.reset();
    if (!m_server) {
        Result<std::unique_ptr<Server>> started = Server::start(executable, arguments);
        if (!started)
            return Failure{started.error()};
        m_server = std::move(started).value();
    }
    return m_server.get();
}

Result<std::unique_ptr<HeifDecoderProcess>> HeifDecoderForkServer::fork(const QString &executable, const QStringList &arguments,
                                                                         int startMs)
{
    QMutexLocker lock(&m_mutex);
    QString why;
    // A server that went meanwhile (killed, say) is started again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Result<Server *> server = this->server(executable, arguments);
        if (!server)
            return Failure{server.error()};
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return Failure{systemError(cannot)};
        UniqueFd ours(pair[0]);
        UniqueFd theirs(pair[1]);
        const int answerMs = server.value()->sequence == 0 ? startMs : forkAnswerMs;
        const bool asked = server.value()->ask(theirs.get());
        theirs.reset();
        const std::optional<DecoderProtocol::Forked> forked = asked ? server.value()->answer(answerMs) : std::nullopt;
        if (!forked) {
            why = asked ? QStringLiteral("the fork server did not answer") : QStringLiteral("the fork server takes no requests");
            m_server->endUnanswered();
            m_server.reset();
            continue;
        }
        m_server->lastAsked = now();
        HeifDecoderTimer::after(DecoderProtocol::idleMs, [server = weak_from_this()] {
            if (const std::shared_ptr<HeifDecoderForkServer> kept = server.lock())
                kept->endIfIdle();
        });
        if (forked->pid <= 0)
            return Failure{systemError(cannot, forked->error)};
        return HeifDecoderProcess::adopt(std::move(ours), forked->pid);
    }
    return Failure{cannot + u": " + why};
}

void HeifDecoderForkServer::endIfIdle()
{
    // Busy asking for a decoder: not idle, and that request sets the next timer.
    if (!m_mutex.tryLock())
        return;
    std::unique_ptr<Server> ended;
    if (m_server && now() - m_server->lastAsked >= DecoderProtocol::idleMs)
        ended = std::move(m_server);
    m_mutex.unlock();
}
