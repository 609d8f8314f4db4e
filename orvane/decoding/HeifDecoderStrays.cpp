#include "HeifDecoderStrays.h"

#include "HeifDecoderProcess.h"
#include "UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace HeifDecoderStrays {
namespace {

// Whose child process `pid` is, and in which session.
struct Lineage
{
    pid_t parent = 0;
    pid_t session = 0;
};

std::optional<Lineage> lineageOf(int proc, const char *pid)
{
    char path[64];
    snprintf(path, sizeof path, "%s/stat", pid);
    const int fd = openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[1024];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return std::nullopt;
    text[got] = '\0';
    // After the command name (which may hold anything but ends at the last ')'): state, parent,
    // process group, session.
    const char *after = strrchr(text, ')');
    Lineage lineage;
    if (!after || sscanf(after + 1, " %*c %d %*d %d", &lineage.parent, &lineage.session) != 2)
        return std::nullopt;
    return lineage;
}

// Called directly: this C library declares neither.
int pidDescriptor(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

bool killThrough(int descriptor)
{
    return syscall(SYS_pidfd_send_signal, descriptor, SIGKILL, nullptr, 0) == 0;
}

} // namespace

int end(pid_t server)
{
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    const pid_t self = getpid();
    int ended = 0;
    while (const dirent *entry = readdir(proc)) {
        char *last = nullptr;
        const long number = strtol(entry->d_name, &last, 10);
        const pid_t pid = pid_t(number);
        if (number <= 0 || *last != '\0' || pid == server)
            continue;
        const auto isStray = [&] {
            const std::optional<Lineage> lineage = lineageOf(dirfd(proc), entry->d_name);
            return lineage && lineage->parent == self && lineage->session == server;
        };
        if (!isStray())
            continue;
        // Looked at again once a descriptor holds the process: the one read before may have been
        // reaped (by the object that held it) and its pid taken by another meanwhile. Only a
        // kernel without such descriptors has the pid alone to go by: a child nothing holds is
        // reaped by nothing else, so its pid stays its own. So whether something holds it is
        // asked first: one held then may be reaped at any time, one not held can no longer be
        // taken on, and if it is still there after that it is still the stray.
        const UniqueFd handle(pidDescriptor(pid));
        if ((!handle && errno != ENOSYS) || HeifDecoderProcess::isHeld(pid) || !isStray())
            continue;
        if (!(handle ? killThrough(handle.get()) : kill(pid, SIGKILL) == 0))
            continue;
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        ++ended;
    }
    closedir(proc);
    return ended;
}

} // namespace HeifDecoderStrays
