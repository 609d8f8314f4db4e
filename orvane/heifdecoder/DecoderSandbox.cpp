#include "DecoderSandbox.h"

#include <seccomp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <unistd.h>

namespace DecoderSandbox {
namespace {

struct FilterDeleter
{
    void operator()(void *ctx) const { seccomp_release(ctx); }
};

// Calls denied whatever their arguments.
const char *const denied[] = {
    // the network: no socket can be had (the child holds none)
    "socket", "socketpair",
    // files: made, removed, renamed, linked or changed
    "creat", "truncate", "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir", "mkdir", "mkdirat",
    "link", "linkat", "symlink", "symlinkat", "mknod", "mknodat", "chmod", "fchmod", "fchmodat", "chown", "fchown",
    "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat", "setxattr", "lsetxattr", "fsetxattr",
    "removexattr", "lremovexattr", "fremovexattr", "name_to_handle_at", "open_by_handle_at", "io_uring_setup",
    "mount", "umount2", "chroot", "pivot_root",
    // programs and processes
    "execve", "execveat", "fork", "vfork", "unshare", "setns",
    // other processes
    "ptrace", "process_vm_readv", "process_vm_writev", "kill", "tkill", "rt_sigqueueinfo", "pidfd_open",
    "pidfd_send_signal", "pidfd_getfd", "bpf", "perf_event_open",
    // its limits
    "setrlimit",
};

scmp_arg_cmp argument(unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0)
{
    return scmp_arg_cmp{index, op, a, b};
}

bool rule(scmp_filter_ctx ctx, uint32_t action, const char *name, unsigned count = 0, const scmp_arg_cmp *args = nullptr)
{
    const int nr = seccomp_syscall_resolve_name(name);
    if (nr < 0)
        return true; // not a call of this architecture
    return seccomp_rule_add_array(ctx, action, nr, count, args) == 0;
}

} // namespace

bool enter(std::string *error)
{
    const auto fail = [&](const char *why) {
        if (error)
            *error = why;
        return false;
    };
    std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_ALLOW));
    scmp_filter_ctx ctx = filter.get();
    if (!ctx)
        return fail("the system call filter cannot be made");
    const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    bool ok = true;
    for (const char *name : denied)
        ok = ok && rule(ctx, refuse, name);

    // Opening for reading stays (the C library reads the processor count, for one); any flag that
    // writes, makes or empties a file is refused.
    for (const int flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND}) {
        const bool access = flag == O_WRONLY || flag == O_RDWR;
        const scmp_datum_t mask = access ? O_ACCMODE : scmp_datum_t(flag);
        const scmp_arg_cmp openFlags = argument(1, SCMP_CMP_MASKED_EQ, mask, scmp_datum_t(flag));
        const scmp_arg_cmp openatFlags = argument(2, SCMP_CMP_MASKED_EQ, mask, scmp_datum_t(flag));
        ok = ok && rule(ctx, refuse, "open", 1, &openFlags) && rule(ctx, refuse, "openat", 1, &openatFlags);
    }
    // Its flags sit in memory the filter cannot read; the C library falls back to openat.
    ok = ok && rule(ctx, SCMP_ACT_ERRNO(ENOSYS), "openat2");

    // Threads only: a clone without CLONE_THREAD is a new process. clone3 keeps its flags in
    // memory too; refused as unknown, the C library makes its threads with clone.
    const scmp_arg_cmp process = argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0);
    ok = ok && rule(ctx, refuse, "clone", 1, &process) && rule(ctx, SCMP_ACT_ERRNO(ENOSYS), "clone3");

    // Signals to its own threads only (abort() raises through tgkill).
    const scmp_arg_cmp otherProcess = argument(0, SCMP_CMP_NE, scmp_datum_t(getpid()));
    ok = ok && rule(ctx, refuse, "tgkill", 1, &otherProcess) && rule(ctx, refuse, "rt_tgsigqueueinfo", 1, &otherProcess);

    // getrlimit() is prlimit64 without a new limit.
    const scmp_arg_cmp newLimit = argument(2, SCMP_CMP_NE, 0);
    ok = ok && rule(ctx, refuse, "prlimit64", 1, &newLimit);

    if (!ok)
        return fail("the system call filter cannot be made");
    if (seccomp_load(ctx) != 0)
        return fail("the system call filter cannot be entered");
    return true;
}

} // namespace DecoderSandbox
