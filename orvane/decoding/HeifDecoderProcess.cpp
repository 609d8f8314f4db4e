#include "HeifDecoderProcess.h"

#include "DescriptorMessage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

std::optional<rlimit> limitOf(pid_t pid, __rlimit_resource resource)
{
    rlimit current{};
    if (prlimit(pid, resource, nullptr, &current) != 0)
        return std::nullopt;
    return current;
}

bool setSoftLimit(pid_t pid, __rlimit_resource resource, rlim_t soft)
{
    const std::optional<rlimit> current = limitOf(pid, resource);
    if (!current)
        return false;
    const rlimit wanted{qMin(soft, current->rlim_max), current->rlim_max};
    return prlimit(pid, resource, &wanted, nullptr) == 0;
}

// A descriptor that becomes readable when the process `pid` ends (called directly: this C
// library's header declares it without C linkage).
int exitDescriptor(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

double secondsOf(const timeval &time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

int pollMs(const QDeadlineTimer &deadline)
{
    return deadline.isForever() ? -1 : int(qMin<qint64>(deadline.remainingTime(), INT_MAX));
}

// The decoder processes held by objects of this type, by pid: from when one is taken on until it
// is reaped.
struct Held
{
    QMutex mutex;
    QSet<pid_t> pids;
};
Held &held()
{
    // Never destroyed: a process-wide host ends its processes as the program's statics go, which
    // may be after this one would have gone.
    static Held *const h = new Held;
    return *h;
}

void forget(pid_t pid)
{
    Held &h = held();
    QMutexLocker lock(&h.mutex);
    h.pids.remove(pid);
}

} // namespace

Result<std::unique_ptr<HeifDecoderProcess>> HeifDecoderProcess::adopt(UniqueFd socket, pid_t pid)
{
    const QString cannot = QStringLiteral("the HEIF decoder could not be started");
    // Only a child of this program's is waited for, limited and ended here: never another process
    // that a wrong pid would name.
    siginfo_t info{};
    if (pid <= 0 || waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return Failure{cannot + QStringLiteral(": the fork server named no process of this program's")};
    std::unique_ptr<HeifDecoderProcess> process(new HeifDecoderProcess(std::move(socket), pid));
    // A decoder taken over by its picture cannot exhaust its user's processes, and so the next
    // start of one of this program's. Where the user is exempt (root), the bound does not bind.
    if (const std::optional<rlimit> tasks = limitOf(pid, RLIMIT_NPROC)) {
        const rlim_t bound = qMin(tasks->rlim_max, rlim_t(userTasks() + taskMargin));
        const rlimit both{bound, bound};
        if (prlimit(pid, RLIMIT_NPROC, &both, nullptr) != 0)
            return Failure{systemError(cannot)};
    }
    return process;
}

Result<void> HeifDecoderProcess::ready(int readyMs)
{
    if (m_ready)
        return {};
    const QString cannot = QStringLiteral("the HEIF decoder could not be started");
    // Limited only once it has loaded its libraries: before, the limit would be of what it maps
    // before loading them.
    const Answer ready = await(readyMs);
    DecoderProtocol::Record record;
    if (ready.messages.size() == 1 && ready.messages.first().size() == qsizetype(sizeof record)) {
        memcpy(&record, ready.messages.first().constData(), sizeof record);
        if (record.kind == DecoderProtocol::RecordKind::Ready && !ready.endedStatus) {
            m_ready = true;
            return {};
        }
    }
    const QByteArray said = ready.messages.isEmpty() ? QByteArray() : ready.messages.last().mid(sizeof record);
    return Failure{cannot + u": " + (said.isEmpty() ? QStringLiteral("it ended at once") : QString::fromUtf8(said))};
}

int HeifDecoderProcess::userTasks()
{
    // Each process of the user's (its /proc folder is its own), with its threads.
    const uid_t user = getuid();
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    int tasks = 0;
    while (const dirent *entry = readdir(proc)) {
        struct stat info;
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9' || fstatat(dirfd(proc), entry->d_name, &info, 0) != 0
            || info.st_uid != user)
            continue;
        char path[sizeof entry->d_name + 8];
        snprintf(path, sizeof path, "%s/stat", entry->d_name);
        const int fd = openat(dirfd(proc), path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char text[1024];
        const ssize_t got = read(fd, text, sizeof text - 1);
        close(fd);
        if (got <= 0)
            continue;
        text[got] = '\0';
        // After the command name: state is field 0, the thread count 17.
        const char *field = strrchr(text, ')');
        for (int i = 0; field && i < 18; ++i)
            field = strchr(field + 1, ' ');
        tasks += field ? qMax(1, atoi(field + 1)) : 1;
    }
    closedir(proc);
    return tasks;
}

bool HeifDecoderProcess::isHeld(pid_t pid)
{
    Held &h = held();
    QMutexLocker lock(&h.mutex);
    return h.pids.contains(pid);
}

HeifDecoderProcess::HeifDecoderProcess(UniqueFd socket, pid_t pid)
    : m_socket(std::move(socket))
    , m_exit(exitDescriptor(pid))
    , m_pid(pid)
{
    Held &h = held();
    QMutexLocker lock(&h.mutex);
    h.pids.insert(pid);
}

HeifDecoderProcess::~HeifDecoderProcess()
{
    // Whatever it was doing, it is not waited for.
    m_socket.reset();
    if (!reap(false))
        end();
    // Reaped by now, unless something else reaped it: then it is held no longer either.
    if (m_pid > 0)
        forget(m_pid);
}

std::optional<int> HeifDecoderProcess::reap(bool wait)
{
    if (m_pid <= 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    pid_t got;
    do {
        got = wait4(m_pid, &status, wait ? 0 : WNOHANG, &usage);
    } while (got < 0 && errno == EINTR);
    if (got != m_pid)
        return std::nullopt;
    forget(m_pid);
    m_pid = 0;
    m_exit.reset();
    m_cpuAtEnd = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return status;
}

std::optional<int> HeifDecoderProcess::reapBy(const QDeadlineTimer &deadline)
{
    for (;;) {
        if (const std::optional<int> status = reap(false))
            return status;
        if (m_pid <= 0 || deadline.hasExpired())
            return std::nullopt;
        // Woken when it ends where the kernel gives a descriptor for that; looked at again
        // shortly otherwise.
        pollfd ended{m_exit.get(), POLLIN, 0};
        if (m_exit)
            poll(&ended, 1, pollMs(deadline));
        else if (const int ms = pollMs(deadline); ms != 0)
            poll(nullptr, 0, ms < 0 ? 10 : qMin(ms, 10));
    }
}

std::optional<int> HeifDecoderProcess::end()
{
    if (m_pid <= 0)
        return std::nullopt;
    kill(m_pid, SIGKILL);
    return reap(true);
}

std::optional<qint64> HeifDecoderProcess::mappedBytes() const
{
    const QList<QByteArray> statm = m_pid > 0 ? procFields(m_pid, "statm") : QList<QByteArray>();
    bool read = false;
    const qint64 pages = statm.isEmpty() ? 0 : statm.first().toLongLong(&read);
    if (!read)
        return std::nullopt;
    return pages * qint64(sysconf(_SC_PAGESIZE));
}

bool HeifDecoderProcess::hasEnded()
{
    return m_pid == 0 || reap(false);
}

Result<void> HeifDecoderProcess::limit(qint64 memoryCeiling, int cpuSeconds)
{
    const std::optional<qint64> mapped = mappedBytes();
    const QList<QByteArray> stat = m_pid > 0 ? procFields(m_pid, "stat") : QList<QByteArray>();
    // After the command name: state is field 0, utime 11, stime 12 (clock ticks).
    if (!mapped || stat.size() < 13)
        return Failure{QStringLiteral("the HEIF decoder is gone")};
    const QString cannot = QStringLiteral("the HEIF decoder cannot be limited");
    if (memoryCeiling > 0 && !setSoftLimit(m_pid, RLIMIT_AS, rlim_t(*mapped) + rlim_t(memoryCeiling)))
        return Failure{systemError(cannot)};
    if (cpuSeconds <= 0)
        return {};
    const double used = (stat.at(11).toDouble() + stat.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    const std::optional<rlimit> current = limitOf(m_pid, RLIMIT_CPU);
    if (!current)
        return Failure{systemError(cannot)};
    const rlim_t soft = rlim_t(std::ceil(used)) + rlim_t(cpuSeconds);
    const rlim_t hard = qMin(current->rlim_max, soft + rlim_t(cpuSeconds));
    if (hard < soft && m_cpuLimit > 0)
        return Failure{QStringLiteral("the HEIF decoder has used its CPU time")};
    // The first time, a lower limit inherited from this program is all it gets.
    const rlimit wanted{qMin(soft, hard), hard};
    if (prlimit(m_pid, RLIMIT_CPU, &wanted, nullptr) != 0)
        return Failure{systemError(cannot)};
    m_cpuLimit = double(wanted.rlim_cur);
    return {};
}

bool HeifDecoderProcess::send(DecoderProtocol::Request request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    request.sequence = ++m_sequence;
    return DescriptorMessage::send(m_socket.get(), &request, sizeof request, descriptors, DecoderProtocol::DescriptorCount);
}

HeifDecoderProcess::Answer HeifDecoderProcess::await(int timeoutMs)
{
    Answer answer;
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray buffer(qsizetype(DecoderProtocol::maxMessageBytes), Qt::Uninitialized);
    std::optional<QByteArray> dying;
    const auto endedBy = [&](bool itself) {
        answer.endedStatus = itself ? reapBy(deadline) : std::nullopt;
        if (answer.endedStatus) {
            // Killed, not by this program, past its soft limit: its hard CPU limit ended it.
            const int status = *answer.endedStatus;
            answer.outOfCpuTime =
                WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && m_cpuLimit > 0 && m_cpuAtEnd >= m_cpuLimit;
        } else {
            answer.timedOut = !answer.saidTooMuch;
            answer.endedStatus = end();
        }
    };
    for (;;) {
        pollfd readable{m_socket.get(), POLLIN, 0};
        const int ready = poll(&readable, 1, pollMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            endedBy(false);
            break;
        }
        iovec data{buffer.data(), size_t(buffer.size())};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        const ssize_t got = recvmsg(m_socket.get(), &message, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // It ended, or closed its socket: whatever it was doing is over, and how it ended
            // tells why. It may take until the deadline to end, no longer.
            endedBy(true);
            break;
        }
        // Longer than any record: not one, and so no answer.
        const QByteArray said = message.msg_flags & MSG_TRUNC ? QByteArray() : buffer.first(got);
        DecoderProtocol::Record record;
        if (said.size() >= qsizetype(sizeof record)) {
            memcpy(&record, said.constData(), sizeof record);
            // A process says it is dying once, just before it ends, and answers each request
            // once: anything more is not an answer to this picture (and kept, a flood of it would
            // hold this program's memory for as long as it went on).
            const bool dies = record.kind == DecoderProtocol::RecordKind::Dying;
            answer.answeredEarlier = record.sequence != m_sequence && !dying;
            answer.saidTooMuch = record.sequence != m_sequence || (dies && dying);
            if (answer.saidTooMuch) {
                endedBy(false);
                break;
            }
            if (dies) {
                dying = said;
                continue;
            }
        }
        answer.messages.append(said); // the answer; one that retires ends on its own
        break;
    }
    if (dying)
        answer.messages.prepend(*dying);
    return answer;
}
