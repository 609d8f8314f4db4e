#include "ContainedProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ContainedProcess {

namespace {

// How long the keeper may take to end everything once told to stop, before the caller ends it
// and what it holds itself.
constexpr int keeperGraceMs = 10'000;

// What the keeper and the program tell through the report pipe.
struct Report
{
    enum Kind : int { ExecFailed = 1, Ended = 2, NoProcessList = 3 };
    int kind;
    int value; // errno, or the program's wait status
};

// Everything the keeper needs, made before fork(): in a process with other threads, a child of
// fork() may make async-signal-safe calls only (no allocation, no locks).
struct Spawn
{
    const char *path;
    char *const *argv;
    char *const *envp;
    const char *directory; // or null
    int output;            // write end of the output pipe
    int report;            // write end of the report pipe (close-on-exec)
    int null;              // /dev/null
    const char *processList; // "/proc"
    pid_t parent;
};

// ---- The keeper, after fork(): async-signal-safe calls only from here to keep().

void wake(int)
{
}

void tell(int fd, Report::Kind kind, int value)
{
    const Report report{kind, value};
    const char *bytes = reinterpret_cast<const char *>(&report);
    size_t left = sizeof report;
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        left -= size_t(n);
    }
}

// The decimal number `text` names, or -1.
pid_t pidFrom(const char *text)
{
    if (*text == '\0')
        return -1;
    pid_t pid = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9' || pid > 100'000'000)
            return -1;
        pid = pid * 10 + (*text - '0');
    }
    return pid;
}

// The parent of process `pidText` as <list>/<pid>/stat gives it, or -1.
pid_t parentOf(int list, const char *pidText)
{
    char path[64];
    size_t at = 0;
    for (const char *c = pidText; *c && at < sizeof path - 6; ++c)
        path[at++] = *c;
    for (const char *c = "/stat"; *c; ++c)
        path[at++] = *c;
    path[at] = '\0';
    const int fd = ::openat(list, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char stat[512];
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    stat[n] = '\0';
    // "pid (name) state ppid ...": the name may hold anything, so the last ')' ends it.
    const char *end = nullptr;
    for (const char *c = stat; *c; ++c) {
        if (*c == ')')
            end = c;
    }
    if (!end || end[1] != ' ' || end[2] == '\0' || end[3] != ' ')
        return -1;
    pid_t ppid = 0;
    for (const char *c = end + 4; *c >= '0' && *c <= '9'; ++c)
        ppid = ppid * 10 + (*c - '0');
    return ppid;
}

// Calls each(pid, parent) for every process the list (an open /proc) names; false when
// it cannot be read. Allocates nothing, so that the keeper may use it.
template <typename Each>
bool forEachProcess(int list, Each &&each)
{
    struct DirectoryEntry // linux_dirent64
    {
        ino64_t inode;
        off64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    if (::lseek(list, 0, SEEK_SET) != 0)
        return false;
    alignas(8) char entries[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, list, entries, sizeof entries);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (long at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const DirectoryEntry *>(entries + at);
            at += entry->length;
            const pid_t pid = pidFrom(entry->name);
            if (pid > 0)
                each(pid, parentOf(list, entry->name));
        }
    }
}

// Kills every child of this process: how many there were, or -1 when the list cannot be read.
int killChildren(int list)
{
    const pid_t self = ::getpid();
    int killed = 0;
    const bool read = forEachProcess(list, [&](pid_t pid, pid_t parent) {
        if (parent == self) {
            ::kill(pid, SIGKILL);
            ++killed;
        }
    });
    return read ? killed : -1;
}

// Closes every descriptor above the standard ones but `keep` (all above them too): the keeper never runs a program of its own, so
// close-on-exec does not apply to it, and this process's pipes and sockets would stay open in it
// (and go to the program) for as long as it runs.
void closeAllBut(std::initializer_list<int> keep)
{
    int sorted[8];
    int count = 0;
    for (const int fd : keep)
        sorted[count++] = fd;
    std::sort(sorted, sorted + count);
    unsigned first = STDERR_FILENO + 1;
    for (int i = 0; i <= count; ++i) {
        const unsigned last = i < count ? unsigned(sorted[i]) - 1 : ~0U;
        if (first <= last)
            ::syscall(SYS_close_range, first, last, 0);
        if (i < count)
            first = unsigned(sorted[i]) + 1;
    }
}

[[noreturn]] void keep(const Spawn &spawn)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int signal : {SIGCHLD, SIGPIPE, SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &byDefault, nullptr);
    // SIGTERM (from the caller, or because the caller is gone) interrupts the wait below.
    struct sigaction stop = {};
    stop.sa_handler = wake;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != spawn.parent)
        ::_exit(1);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Opened before anything runs, and kept: nothing is started that could not be found again to
    // be ended, and no later shortage of descriptors or memory can close the list to the sweep.
    const int opened = ::open(spawn.processList, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        tell(spawn.report, Report::NoProcessList, errno);
        ::_exit(1);
    }
    // Above the standard descriptors (a process started with those closed hands out their
    // numbers), so that setting the program's up cannot overwrite one with another.
    const auto high = [](int fd) { return fd > STDERR_FILENO ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1); };
    const int output = high(spawn.output), report = high(spawn.report), null = high(spawn.null), list = high(opened);
    if (output < 0 || report < 0 || null < 0 || list < 0)
        ::_exit(1);
    closeAllBut({output, report, null, list});

    const pid_t program = ::fork();
    if (program == 0) {
        ::sigaction(SIGTERM, &byDefault, nullptr);
        ::close(list);
        ::setsid(); // a group of its own: ended at once with everything that stayed in it
        ::dup2(null, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (!spawn.directory || ::chdir(spawn.directory) == 0)
            ::execve(spawn.path, spawn.argv, spawn.envp);
        tell(report, Report::ExecFailed, errno);
        ::_exit(127);
    }
    // Only the program and what it starts hold the output open: its end is seen once they are gone.
    ::close(output);
    if (program < 0) {
        tell(report, Report::ExecFailed, errno);
        ::_exit(1);
    }

    // Returns when the program has ended, left unreaped so that its process id (and the group's)
    // stays its own meanwhile, or early when told to stop (SIGTERM, the only signal that
    // interrupts it here).
    siginfo_t info = {};
    ::waitid(P_PID, id_t(program), &info, WEXITED | WNOWAIT);
    ::kill(-program, SIGKILL);
    ::kill(program, SIGKILL);
    int status = 0;
    bool ended = false;
    // What else it started is a child of ours by now, or becomes one when its parent is killed.
    // The sweep ends only when no child is left: one that the list does not show yet (just
    // handed to us) is looked for again, never left to init.
    for (;;) {
        const int killed = killChildren(list);
        int childStatus = 0;
        const pid_t done = ::waitpid(-1, &childStatus, killed > 0 ? 0 : WNOHANG);
        if (done > 0) {
            if (done == program) {
                status = childStatus;
                ended = true;
            }
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            break; // ECHILD: none left
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
    if (ended)
        tell(report, Report::Ended, status);
    ::_exit(0);
}

// ---- The caller's side.

// A pipe that closes what is left of it.
struct Pipe
{
    int read = -1;
    int write = -1;

    bool open()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void close(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~Pipe()
    {
        close(read);
        close(write);
    }
};

std::vector<char *> pointersTo(std::vector<QByteArray> &texts)
{
    std::vector<char *> pointers;
    pointers.reserve(texts.size() + 1);
    for (QByteArray &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Kills process `pid` if it is still the child of `parent` that the list showed: through a
// descriptor of the process itself, so that a number taken over by another process in between
// is never killed. False when it has another parent by now: it is to be looked for again.
bool killIfChildOf(int list, pid_t pid, pid_t parent)
{
    const int process = int(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0 && errno != ENOSYS)
        return true; // gone
    const std::string pidText = std::to_string(pid);
    const bool same = parentOf(list, pidText.c_str()) == parent;
    if (same && process >= 0)
        ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    else if (same)
        ::kill(pid, SIGKILL);
    if (process >= 0)
        ::close(process);
    return same;
}

// Ends the keeper and every process under it, for a keeper that did not finish in its grace (it
// was stopped, or a process it waits for does not die at once). Killing the keeper alone would
// hand what it holds to init, running on; so every process under it is killed from here first,
// round after round until none is new (a killed process starts nothing), and the keeper last.
// False when the list cannot be read: the keeper is then not killed but left to finish.
bool endKeeper(pid_t keeper, const QByteArray &processList)
{
    const int list = ::open(processList.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list < 0)
        return false;
    std::set<pid_t> killed;
    bool read = true;
    // A bound on the rounds for a list that keeps changing under us; each round kills all it finds.
    bool fresh = true;
    for (int round = 0; fresh && read && round < 1000; ++round) {
        std::multimap<pid_t, pid_t> children; // parent -> child
        read = forEachProcess(list, [&](pid_t pid, pid_t parent) { children.emplace(parent, pid); });
        fresh = false;
        std::vector<pid_t> parents{keeper};
        std::set<pid_t> seen{keeper};
        while (read && !parents.empty()) {
            const pid_t parent = parents.back();
            parents.pop_back();
            const auto [first, last] = children.equal_range(parent);
            for (auto it = first; it != last; ++it) {
                if (!seen.insert(it->second).second)
                    continue; // a list read while processes come and go
                parents.push_back(it->second);
                if (!killed.contains(it->second)) {
                    if (killIfChildOf(list, it->second, parent))
                        killed.insert(it->second);
                    fresh = true;
                }
            }
        }
    }
    ::close(list);
    if (!read)
        return false;
    ::kill(keeper, SIGKILL);
    return true;
}

Outcome notStarted(const QString &why)
{
    Outcome outcome;
    outcome.end = Outcome::End::NotStarted;
    outcome.error = why;
    return outcome;
}

} // namespace

QString Outcome::failure(const QString &program) const
{
    switch (end) {
    case End::NotStarted:
        return QStringLiteral("%1 cannot be run: %2").arg(program, error);
    case End::TimedOut:
        return QStringLiteral("%1 did not answer in time").arg(program);
    case End::TooMuchOutput:
        return QStringLiteral("%1's answer is too long").arg(program);
    case End::Crashed:
        return QStringLiteral("%1 crashed").arg(program);
    case End::Exited:
        break;
    }
    return exitCode == 0 ? QString() : QStringLiteral("%1 failed (exit %2)").arg(program).arg(exitCode);
}

Outcome run(const Request &request)
{
    std::vector<QByteArray> arguments{QFile::encodeName(request.program)};
    for (const QString &argument : request.arguments)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environment;
    const QProcessEnvironment env = request.environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : request.environment;
    for (const QString &entry : env.toStringList())
        environment.push_back(entry.toLocal8Bit());
    std::vector<char *> argv = pointersTo(arguments);
    std::vector<char *> envp = pointersTo(environment);
    const QByteArray directory = QFile::encodeName(request.workingDirectory);

    Pipe output, report;
    if (!output.open() || !report.open())
        return notStarted(QString::fromLocal8Bit(std::strerror(errno)));
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return notStarted(QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray processList = QFile::encodeName(request.processList);
    const Spawn spawn{arguments.front().constData(), argv.data(), envp.data(),
                      directory.isEmpty() ? nullptr : directory.constData(),
                      output.write, report.write, null, processList.constData(), ::getpid()};
    const pid_t keeper = ::fork();
    if (keeper == 0)
        keep(spawn);
    const int forkError = errno;
    ::close(null);
    Pipe::close(output.write);
    Pipe::close(report.write);
    if (keeper < 0)
        return notStarted(QString::fromLocal8Bit(std::strerror(forkError)));

    Outcome outcome;
    QByteArray reports;
    QDeadlineTimer deadline(request.timeoutMs);
    QDeadlineTimer grace = QDeadlineTimer::Forever;
    bool stopping = false;
    const auto stop = [&](Outcome::End why) {
        if (stopping)
            return;
        stopping = true;
        outcome.end = why;
        ::kill(keeper, SIGTERM);
        ::kill(keeper, SIGCONT); // a keeper the program stopped can sweep all the same
        grace.setRemainingTime(keeperGraceMs);
    };
    // The report pipe closes when the keeper has ended, after everything it kept.
    char buffer[4096];
    bool keeperLeft = false; // left to finish on its own, reaped once it has
    while (report.read >= 0) {
        if (!stopping && deadline.hasExpired())
            stop(Outcome::End::TimedOut);
        if (stopping && grace.hasExpired()) {
            keeperLeft = !endKeeper(keeper, processList);
            break;
        }
        pollfd fds[2] = {{report.read, POLLIN, 0}, {output.read, POLLIN, 0}};
        const qint64 wait = stopping ? grace.remainingTime() : deadline.remainingTime();
        if (::poll(fds, output.read >= 0 ? 2 : 1, wait < 0 ? 1000 : int(std::min<qint64>(wait, 1000))) < 0) {
            if (errno == EINTR)
                continue;
            stop(Outcome::End::TimedOut); // the keeper ends what it kept, and then itself
            break;
        }
        if (fds[0].revents) {
            const ssize_t n = ::read(report.read, buffer, sizeof buffer);
            if (n > 0)
                reports.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                Pipe::close(report.read);
        }
        if (output.read >= 0 && fds[1].revents) {
            const ssize_t n = ::read(output.read, buffer, sizeof buffer);
            if (n > 0 && !stopping) {
                outcome.output.append(buffer, n);
                if (outcome.output.size() > request.maxOutputBytes) {
                    outcome.output.truncate(request.maxOutputBytes);
                    stop(Outcome::End::TooMuchOutput);
                }
            } else if (n == 0 || (n < 0 && errno != EINTR)) {
                Pipe::close(output.read);
            }
        }
    }
    // What the program wrote last, once nothing can write any more (or none is left waiting).
    for (pollfd fd{output.read, POLLIN, 0}; output.read >= 0 && !stopping && ::poll(&fd, 1, 0) > 0;) {
        const ssize_t n = ::read(output.read, buffer, sizeof buffer);
        if (n <= 0)
            break;
        outcome.output.append(buffer, n);
        if (outcome.output.size() > request.maxOutputBytes) {
            outcome.output.truncate(request.maxOutputBytes);
            outcome.end = Outcome::End::TooMuchOutput;
            stopping = true;
        }
    }
    const auto reap = [keeper] {
        int keeperStatus = 0;
        while (::waitpid(keeper, &keeperStatus, 0) < 0 && errno == EINTR) {
        }
    };
    if (keeperLeft)
        std::thread(reap).detach();
    else
        reap();
    if (stopping)
        return outcome;

    for (qsizetype at = 0; at + qsizetype(sizeof(Report)) <= reports.size(); at += sizeof(Report)) {
        Report r;
        std::memcpy(&r, reports.constData() + at, sizeof r);
        if (r.kind == Report::ExecFailed)
            return notStarted(QString::fromLocal8Bit(std::strerror(r.value)));
        if (r.kind == Report::NoProcessList)
            return notStarted(QStringLiteral("the process list %1 cannot be read (%2), so what it starts could not be ended")
                                  .arg(request.processList, QString::fromLocal8Bit(std::strerror(r.value))));
        if (r.kind == Report::Ended) {
            if (WIFEXITED(r.value)) {
                outcome.end = Outcome::End::Exited;
                outcome.exitCode = WEXITSTATUS(r.value);
            } else {
                outcome.end = Outcome::End::Crashed;
            }
            return outcome;
        }
    }
    return notStarted(QStringLiteral("it ended without a word"));
}

} // namespace ContainedProcess
