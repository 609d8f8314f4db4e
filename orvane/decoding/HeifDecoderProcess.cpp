#include "HeifDecoderProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString systemError(const QString &what, int error = errno)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(error)));
}

// Fields of /proc/<pid>/<name> (after the command name, for "stat").
QList<QByteArray> procFields(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    if (qstrcmp(name, "stat") == 0)
        text = text.mid(text.lastIndexOf(')') + 2);
    return text.simplified().split(' ');
}

bool setSoftLimit(pid_t pid, int resource, rlim_t soft)
{
    rlimit current{};
    if (prlimit(pid, __rlimit_resource(resource), nullptr, &current) != 0)
        return false;
    const rlimit wanted{qMin(soft, current.rlim_max), current.rlim_max};
    return prlimit(pid, __rlimit_resource(resource), &wanted, nullptr) == 0;
}

} // namespace

Result<std::unique_ptr<HeifDecoderProcess>> HeifDecoderProcess::start(const QString &executable, const QStringList &arguments,
                                                                       int readyMs)
{
    const QString cannot = QStringLiteral("the HEIF decoder could not be started");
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
    // process reaches it: not a descriptor, not a blocked or ignored signal.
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
    // A session of its own: no controlling terminal to type into (TIOCSTI) or open (/dev/tty).
    // And no environment: the program's may hold what a decoder has no business seeing, and the
    // dynamic loader and the libraries' constructors read it before the decoder's main() could
    // clear it; the codecs need none of it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    char *const noEnvironment[] = {nullptr};

    QList<QByteArray> encoded{QFile::encodeName(executable)};
    for (const QString &argument : arguments)
        encoded.append(QFile::encodeName(argument));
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
    std::unique_ptr<HeifDecoderProcess> process(new HeifDecoderProcess(std::move(ours), pid));
    // Limited only once it has loaded its libraries: before, the limit would be of what it maps
    // before loading them.
    const Answer ready = process->await(readyMs);
    DecoderProtocol::Record record;
    if (ready.messages.size() == 1 && ready.messages.first().size() == qsizetype(sizeof record)) {
        memcpy(&record, ready.messages.first().constData(), sizeof record);
        if (record.kind == DecoderProtocol::RecordKind::Ready)
            return process;
    }
    const QByteArray said = ready.messages.isEmpty() ? QByteArray() : ready.messages.last().mid(sizeof record);
    return Failure{cannot + u": " + (said.isEmpty() ? executable + u" ended at once" : QString::fromUtf8(said))};
}

HeifDecoderProcess::HeifDecoderProcess(UniqueFd socket, pid_t pid)
    : m_socket(std::move(socket))
    , m_pid(pid)
{
}

HeifDecoderProcess::~HeifDecoderProcess()
{
    // An idle process ends when its socket does; one at work is ended outright.
    m_socket.reset();
    if (m_pid > 0 && !reap(false)) {
        kill(m_pid, SIGKILL);
        reap(true);
    }
}

std::optional<int> HeifDecoderProcess::reap(bool wait)
{
    int status = 0;
    pid_t got;
    do {
        got = waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != m_pid)
        return std::nullopt;
    m_pid = 0;
    return status;
}

bool HeifDecoderProcess::hasEnded()
{
    return m_pid == 0 || reap(false);
}

Result<void> HeifDecoderProcess::limit(qint64 memoryCeiling, int cpuSeconds)
{
    const QList<QByteArray> statm = procFields(m_pid, "statm");
    const QList<QByteArray> stat = procFields(m_pid, "stat");
    // After the command name: state is field 0, utime 11, stime 12 (clock ticks).
    if (statm.isEmpty() || stat.size() < 13)
        return Failure{QStringLiteral("the HEIF decoder is gone")};
    const rlim_t mapped = rlim_t(statm.first().toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
    const double used = (stat.at(11).toDouble() + stat.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    if ((memoryCeiling > 0 && !setSoftLimit(m_pid, RLIMIT_AS, mapped + rlim_t(memoryCeiling)))
        || (cpuSeconds > 0 && !setSoftLimit(m_pid, RLIMIT_CPU, rlim_t(std::ceil(used)) + rlim_t(cpuSeconds))))
        return Failure{systemError(QStringLiteral("the HEIF decoder cannot be limited"))};
    return {};
}

bool HeifDecoderProcess::send(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    constexpr size_t count = DecoderProtocol::DescriptorCount;
    iovec data{const_cast<DecoderProtocol::Request *>(&request), sizeof request};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * count)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    cmsghdr *rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int) * count);
    memcpy(CMSG_DATA(rights), descriptors, sizeof(int) * count);
    ssize_t sent;
    do {
        sent = sendmsg(m_socket.get(), &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == ssize_t(sizeof request);
}

HeifDecoderProcess::Answer HeifDecoderProcess::await(int timeoutMs)
{
    Answer answer;
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray buffer(qsizetype(DecoderProtocol::maxMessageBytes), Qt::Uninitialized);
    for (;;) {
        pollfd readable{m_socket.get(), POLLIN, 0};
        const int ready = poll(&readable, 1, int(qMin<qint64>(deadline.remainingTime(), INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            answer.timedOut = true;
            kill(m_pid, SIGKILL);
            answer.endedStatus = reap(true);
            return answer;
        }
        iovec data{buffer.data(), size_t(buffer.size())};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        const ssize_t got = recvmsg(m_socket.get(), &message, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // It ended: whatever it was doing is over, and how it ended tells why.
            answer.endedStatus = reap(true);
            return answer;
        }
        if (message.msg_flags & MSG_TRUNC)
            continue; // longer than any record: not one
        answer.messages.append(buffer.first(got));
        DecoderProtocol::Record record;
        if (size_t(got) >= sizeof record) {
            memcpy(&record, buffer.constData(), sizeof record);
            if (record.kind != DecoderProtocol::RecordKind::Dying)
                return answer; // the answer; one that retires ends on its own
        }
    }
}
