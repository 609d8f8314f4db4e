/*
 * Sets up one forked child in a fixed order. Signal state and descriptors are reset first. The
 * process is then tied to its parent and limited, fault handlers are installed, the sandbox is
 * entered, and only then does the job run. Limits come before the sandbox, because once it is
 * entered, setting limits and opening files such as /proc/self/statm are refused.
 */
#include "DecoderChild.h"

#include "DecoderRecord.h"
#include "DecoderSandbox.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace DecoderChild {
namespace {

// Set once in run before any fault handler is installed, so reportFault finds them when it runs on
// the fault stack.
int reportFd = -1;
RefusalProbe refusalProbe = nullptr;
// A fault from a stack overflow needs a stack of its own to be reported on.
alignas(16) char faultStack[64 * 1024];

void reportFault(int signal)
{
    DecoderProtocol::Record record;
    record.kind = DecoderProtocol::RecordKind::Dying;
    record.value = signal;
    record.allocationRefused = refusalProbe && refusalProbe() ? 1 : 0;
    DecoderRecord::write(reportFd, record);
    // The handler was reset: raised again, the signal ends the process as it would have.
    raise(signal);
}

void keepOnly(const int descriptors[DecoderProtocol::DescriptorCount])
{
    int kept[DecoderProtocol::DescriptorCount + 3] = {0, 1, 2};
    std::copy(descriptors, descriptors + DecoderProtocol::DescriptorCount, kept + 3);
    std::sort(std::begin(kept), std::end(kept));
    // Closes every descriptor outside the sorted list: for kept {0,1,2,5,7} it closes 3 to 4, then
    // 6, then 8 onward. The max keeps a duplicate from reopening a gap already passed.
    unsigned from = 0;
    for (const int fd : kept) {
        if (unsigned(fd) > from)
            close_range(from, unsigned(fd) - 1, 0);
        from = std::max(from, unsigned(fd) + 1);
    }
    close_range(from, ~0U, 0);
}

// The address space mapped now, in bytes.
uint64_t addressSpace()
{
    FILE *statm = fopen("/proc/self/statm", "re");
    unsigned long pages = 0;
    if (statm) {
        if (fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        fclose(statm);
    }
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

void limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit value{soft, hard};
    setrlimit(resource, &value);
}

[[noreturn]] void fail(const char *why)
{
    DecoderProtocol::Record record;
    record.kind = DecoderProtocol::RecordKind::Failure;
    DecoderRecord::write(reportFd, record, why, std::char_traits<char>::length(why));
    _exit(1);
}

} // namespace

void run(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount], pid_t server,
         Job job, RefusalProbe refused)
{
    reportFd = descriptors[DecoderProtocol::Report];
    refusalProbe = refused;
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGCHLD, SIG_DFL);
    keepOnly(descriptors);

    // Gone with the decoder process (and so with the program), even while it hangs.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != server)
        _exit(1);

    limit(RLIMIT_CORE, 0, 0);
    limit(RLIMIT_FSIZE, 0, 0);
    if (request.cpuSeconds)
        limit(RLIMIT_CPU, request.cpuSeconds, request.cpuSeconds + 1); // SIGXCPU, then SIGKILL
    if (request.memoryCeiling) {
        // The ceiling counts from what is mapped now: 40 MiB mapped plus a 256 MiB allowance gives
        // a limit of 296 MiB, so the code and stack already loaded do not use up the allowance.
        const rlim_t ceiling = rlim_t(addressSpace() + request.memoryCeiling);
        limit(RLIMIT_AS, ceiling, ceiling);
    }
    if (request.deadlineMs) {
        itimerval deadline{};
        deadline.it_value.tv_sec = time_t(request.deadlineMs / 1000);
        // A deadlineMs of 2500 gives 2 s and 500000 µs; the timer fires once, since its interval
        // stays zero.
        deadline.it_value.tv_usec = suseconds_t(request.deadlineMs % 1000) * 1000;
        setitimer(ITIMER_REAL, &deadline, nullptr); // SIGALRM ends the child
    }

    stack_t stack{};
    stack.ss_sp = faultStack;
    stack.ss_size = sizeof faultStack;
    sigaltstack(&stack, nullptr);
    struct sigaction fault{};
    fault.sa_handler = reportFault;
    // SA_RESETHAND restores the default action before the handler runs, so the raise in
    // reportFault ends the process. SA_ONSTACK runs the handler on faultStack.
    fault.sa_flags = int(SA_RESETHAND | SA_ONSTACK);
    sigemptyset(&fault.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS})
        sigaction(signal, &fault, nullptr);

    std::string why;
    if (!DecoderSandbox::enter(&why))
        fail(why.c_str());
    job(request, descriptors);
    _exit(0);
}

} // namespace DecoderChild
