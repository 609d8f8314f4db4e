#include "DecoderSandbox.h"

#include <seccomp.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace DecoderSandbox {
namespace {

struct FilterDeleter
{
    void operator()(void *ctx) const { seccomp_release(ctx); }
};

// Calls allowed whatever their arguments: none reaches anything the process does not already
// hold. Found by decoding every kind of picture the program meets (8 and 10 bits, alpha, grids,
// HEVC and AV1, the largest allowed) with libheif's threads, and proven by the tests that do so.
const char *const allowed[] = {
    // memory
    "brk", "mmap", "munmap", "mremap", "mprotect", "madvise",
    // the descriptors it holds: its socket, the picture's memory, /proc/self/statm
    // (newfstatat is served by the handler of refused calls, for a descriptor only: below)
    "read", "pread64", "write", "lseek", "close", "fstat", "poll", "ppoll", "recvmsg", "sendto",
    "sendmsg", "shutdown",
    // threads and their waiting
    "futex", "set_robust_list", "rseq", "sched_yield", "sched_getaffinity", "nanosleep", "clock_nanosleep",
    "clock_gettime", "clock_getres", "gettimeofday", "getpid", "gettid", "getrandom", "membarrier",
    // signals of its own
    "rt_sigprocmask", "rt_sigreturn", "sigaltstack", "restart_syscall",
    // its end
    "exit", "exit_group",
};

// Threads: a clone that shares memory, descriptors and signal handlers and joins the process's
// thread group, with no new namespace, no tracing and no signal at its end. Anything else would
// be a new process.
constexpr scmp_datum_t threadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD;
constexpr scmp_datum_t processFlags = CSIGNAL | CLONE_VFORK | CLONE_PARENT | CLONE_PTRACE | CLONE_UNTRACED
                                      | CLONE_PIDFD | CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC
                                      | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET | CLONE_IO;

// fcntl commands that only read or set a descriptor's own flags (never F_SETOWN or F_SETSIG,
// which make a descriptor signal another process, nor F_SETFL, which turns on O_ASYNC).
const int fcntlCommands[] = {F_GETFD, F_SETFD, F_GETFL};

std::atomic<int> refused{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Where a trapped call's arguments and result are.
#if defined(__x86_64__)
greg_t *registers(ucontext_t *context)
{
    return context->uc_mcontext.gregs;
}
constexpr int argumentRegisters[] = {REG_RDI, REG_RSI, REG_RDX, REG_R10, REG_R8, REG_R9};
constexpr int resultRegister = REG_RAX;
#elif defined(__aarch64__)
__u64 *registers(ucontext_t *context)
{
    return context->uc_mcontext.regs;
}
constexpr int argumentRegisters[] = {0, 1, 2, 3, 4, 5};
constexpr int resultRegister = 0;
#else
#error "the decoder's sandbox knows where a system call's arguments go only on x86-64 and AArch64"
#endif

// newfstatat would tell any path's size, owner and times (Landlock does not cover metadata).
// What the C library makes of fstat() is newfstatat(fd, "", buf, AT_EMPTY_PATH): that alone is
// served, as the plain fstat of the descriptor; a path is refused.
bool statsADescriptor(ucontext_t *context)
{
    const auto *r = registers(context);
    const auto *path = reinterpret_cast<const char *>(r[argumentRegisters[1]]);
    return path && path[0] == '\0' && (int(r[argumentRegisters[3]]) & AT_EMPTY_PATH);
}

// SIGSYS from the filter: the call was not made. The stat of a descriptor is served here; any
// other call fails with EPERM where it was called (the code around it goes on as after any
// refusal) and the first such call is kept for the report.
void onRefused(int, siginfo_t *info, void *raw)
{
    auto *context = static_cast<ucontext_t *>(raw);
    auto *r = registers(context);
    using Register = std::remove_reference_t<decltype(r[0])>;
    if (info->si_syscall == SYS_newfstatat && statsADescriptor(context)) {
        const int saved = errno;
        const long done = syscall(SYS_fstat, int(r[argumentRegisters[0]]), reinterpret_cast<void *>(r[argumentRegisters[2]]));
        r[resultRegister] = Register(done == 0 ? 0 : -errno);
        errno = saved;
        return;
    }
    int none = -1;
    refused.compare_exchange_strong(none, info->si_syscall);
    r[resultRegister] = Register(-EPERM);
}

bool rule(scmp_filter_ctx ctx, uint32_t action, const char *name, unsigned count = 0, const scmp_arg_cmp *args = nullptr)
{
    const int nr = seccomp_syscall_resolve_name(name);
    if (nr < 0)
        return true; // not a call of this architecture
    return seccomp_rule_add_exact_array(ctx, action, nr, count, args) == 0;
}

scmp_arg_cmp argument(unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0)
{
    return scmp_arg_cmp{index, op, a, b};
}

// An int argument equal to `value`. The filter sees 64 bits where the kernel reads the low 32:
// only those are compared, or a value with high bits set would be judged as another than the
// kernel then takes.
scmp_arg_cmp intEquals(unsigned index, int value)
{
    return argument(index, SCMP_CMP_MASKED_EQ, 0xffffffffULL, scmp_datum_t(uint32_t(value)));
}

bool allow(scmp_filter_ctx ctx, const char *name, scmp_arg_cmp arg)
{
    return rule(ctx, SCMP_ACT_ALLOW, name, 1, &arg);
}

bool addRules(scmp_filter_ctx ctx)
{
    bool ok = true;
    for (const char *name : allowed)
        ok = ok && rule(ctx, SCMP_ACT_ALLOW, name);

    // (the kernel reads only the low 32 bits of clone's flags, all the mask covers)
    ok = ok && allow(ctx, "clone", argument(0, SCMP_CMP_MASKED_EQ, threadFlags | processFlags, threadFlags));
    // glibc tries clone3 first, whose flags sit in memory the filter cannot read; answered as
    // unknown, it starts its threads with clone (a refusal would fail every thread).
    ok = ok && rule(ctx, SCMP_ACT_ERRNO(ENOSYS), "clone3");

    for (const int command : fcntlCommands)
        ok = ok && allow(ctx, "fcntl", intEquals(1, command));

    // Signals to itself only (raise() and abort() go through tgkill).
    ok = ok && allow(ctx, "tgkill", intEquals(0, getpid()));
    // Handlers for any signal but the one that reports a refused call: each allowed by its number
    // (a comparison "not SIGSYS" cannot be made on the low 32 bits alone).
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (signal != SIGSYS)
            ok = ok && allow(ctx, "rt_sigaction", intEquals(0, signal));
    }
    // The AV1 decoder names its threads.
    ok = ok && allow(ctx, "prctl", intEquals(0, PR_SET_NAME));
    // Its own limits read (getrlimit), never set: the program sets them from outside.
    const scmp_arg_cmp ownLimitsRead[] = {intEquals(0, 0), argument(2, SCMP_CMP_EQ, 0)};
    ok = ok && rule(ctx, SCMP_ACT_ALLOW, "prlimit64", 2, ownLimitsRead);
    return ok;
}

// Landlock ABI constants beyond those of the oldest kernel headers the build meets.
constexpr uint64_t landlockTruncate = 1ULL << 14;   // ABI 3
constexpr uint64_t landlockIoctlDevice = 1ULL << 15; // ABI 5
constexpr uint64_t landlockBindTcp = 1ULL << 0, landlockConnectTcp = 1ULL << 1; // ABI 4
constexpr uint64_t landlockScopeAbstractSocket = 1ULL << 0, landlockScopeSignal = 1ULL << 1; // ABI 6

// A Landlock domain that handles every access the kernel knows and grants none. Where the kernel
// has no Landlock (or it is turned off) the filter stands alone.
bool restrictAccess()
{
    const long abi = syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return true;
    struct
    {
        uint64_t handledAccessFs = 0;
        uint64_t handledAccessNet = 0;
        uint64_t scoped = 0;
    } ruleset;
    ruleset.handledAccessFs = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1; // ABI 1: bits 0 to 12
    if (abi >= 2)
        ruleset.handledAccessFs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        ruleset.handledAccessFs |= landlockTruncate;
    if (abi >= 5)
        ruleset.handledAccessFs |= landlockIoctlDevice;
    size_t size = sizeof ruleset.handledAccessFs;
    if (abi >= 4) {
        ruleset.handledAccessNet = landlockBindTcp | landlockConnectTcp;
        size += sizeof ruleset.handledAccessNet;
    }
    if (abi >= 6) {
        ruleset.scoped = landlockScopeAbstractSocket | landlockScopeSignal;
        size += sizeof ruleset.scoped;
    }
    const int fd = int(syscall(__NR_landlock_create_ruleset, &ruleset, size, 0));
    if (fd < 0)
        return false;
    const bool restricted = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(__NR_landlock_restrict_self, fd, 0) == 0;
    close(fd);
    return restricted;
}

} // namespace

bool enter(std::string *error)
{
    const auto fail = [&](const char *why) {
        if (error)
            *error = why;
        return false;
    };
    if (!restrictAccess())
        return fail("the file access rules cannot be entered");

    struct sigaction report{};
    report.sa_sigaction = onRefused;
    report.sa_flags = SA_SIGINFO;
    sigemptyset(&report.sa_mask);
    sigset_t sys;
    sigemptyset(&sys);
    sigaddset(&sys, SIGSYS);
    if (sigaction(SIGSYS, &report, nullptr) != 0 || sigprocmask(SIG_UNBLOCK, &sys, nullptr) != 0)
        return fail("the system call filter cannot be made");

    std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_TRAP));
    if (!filter || !addRules(filter.get()))
        return fail("the system call filter cannot be made");
    if (seccomp_load(filter.get()) != 0)
        return fail("the system call filter cannot be entered");
    return true;
}

int takeRefusedCall()
{
    return refused.exchange(-1);
}

std::string describeRefusal(int call)
{
    std::string text = "the decoder was refused system call " + std::to_string(call);
    if (char *name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, call)) {
        text += std::string(" (") + name + ")";
        free(name);
    }
    return text;
}

} // namespace DecoderSandbox
