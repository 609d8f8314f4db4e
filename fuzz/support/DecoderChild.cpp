#include "DecoderChild.h"

#include "AddressSpace.h"
#include "DecoderProtocol.h"
#include "DecoderSandbox.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The coverage counters of the instrumented code (the linker names the bounds of their section).
extern "C" {
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
}

namespace {
// How the child ended (its exit status); anything else is a fault.
enum ChildEnd { Decoded = 10, Failed = 11, Refused = 12, CallRefused = 13, OtherSize = 2, NoSandbox = 3, OutOfTime = 14 };

// Within the fuzzer's time for one input (scripts/fuzz.sh: -timeout=10), with room for the rest.
constexpr unsigned deadlineSeconds = 5;

// Set by operator new below when memory is refused; read by the child when it ends.
std::atomic<bool> refused{false};

size_t counterBytes()
{
    return __start___sancov_cntrs && __stop___sancov_cntrs ? size_t(__stop___sancov_cntrs - __start___sancov_cntrs) : 0;
}

// Shared with every child: the counters it ran up, copied when it ends, so that the fuzzer learns
// which paths of the decode an input took although they ran in another process.
uint8_t *childCounters()
{
    static uint8_t *const shared = [] {
        const size_t bytes = counterBytes();
        void *p = bytes ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
        return p == MAP_FAILED ? nullptr : static_cast<uint8_t *>(p);
    }();
    return shared;
}

[[noreturn]] void endChild(int end)
{
    if (uint8_t *shared = childCounters())
        std::memcpy(shared, __start___sancov_cntrs, counterBytes());
    _exit(end);
}

// What the child ran is what this process ran (the counters it started from are this process's).
void takeChildCoverage()
{
    if (const uint8_t *shared = childCounters()) {
        for (size_t i = 0; i < counterBytes(); ++i)
            __start___sancov_cntrs[i] = std::max(__start___sancov_cntrs[i], shared[i]);
    }
}

void limit(int resource, rlim_t value)
{
    const rlimit both{value, value};
    setrlimit(resource, &both);
}

void *allocated(std::size_t size, std::size_t alignment = 0)
{
    if (size == 0)
        size = 1;
    void *p = alignment > alignof(std::max_align_t)
                  ? aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : malloc(size);
    if (!p)
        refused = true;
    return p;
}
} // namespace

namespace DecoderChild {

HeifPictureDecoder::Outcome decode(const QByteArray &bytes, const Asked &asked, std::vector<uint8_t> &room)
{
    return HeifPictureDecoder::decode(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()),
                                      asked.target.width(), asked.target.height(), asked.limits.threads, room.data(),
                                      room.size());
}

std::vector<uint8_t> roomFor(const Asked &asked)
{
    return std::vector<uint8_t>(size_t(DecoderProtocol::pixelBytesFor(asked.target.width(), asked.target.height())));
}

bool handsBackWhatWasAsked(const HeifPictureDecoder::Outcome &outcome, const Asked &asked, const std::vector<uint8_t> &room)
{
    return !outcome.ok
           || (outcome.picture.width == asked.target.width() && outcome.picture.height == asked.target.height()
               && outcome.picture.stride * size_t(outcome.picture.height) <= room.size());
}

bool decodesInSandbox(const QByteArray &bytes, const Asked &asked, Aborts aborts)
{
    std::vector<uint8_t> room = roomFor(asked);
    childCounters();
    const pid_t child = fork();
    if (child == 0) {
        limit(RLIMIT_AS, mappedAddressSpace() + rlim_t(asked.limits.memoryCeiling));
        // The program's deadline, shortened to fit in the fuzzer's time for an input: a decode
        // that runs past it is ended as the program ends it (not by the fuzzer's own handler,
        // which the child inherits).
        signal(SIGALRM, SIG_DFL);
        alarm(deadlineSeconds);
        if (aborts == Aborts::AreTheCodecs)
            signal(SIGABRT, SIG_DFL); // as the decoder process dies of it, not through the fuzzer's handler
        std::set_terminate([] { endChild(refused ? Refused : 1); });
        if (!DecoderSandbox::enter())
            endChild(NoSandbox);
        const HeifPictureDecoder::Outcome outcome = decode(bytes, asked, room);
        if (const int call = DecoderSandbox::takeRefusedCall(); call >= 0) {
            const std::string why = DecoderSandbox::describeRefusal(call) + "\n";
            write(STDERR_FILENO, why.data(), why.size());
            endChild(CallRefused);
        }
        if (!handsBackWhatWasAsked(outcome, asked, room))
            endChild(OtherSize);
        endChild(outcome.ok ? Decoded : refused || outcome.outOfMemory ? Refused : Failed);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0) {
    }
    takeChildCoverage();
    const int end = child <= 0                                            ? -1
                    : WIFEXITED(status)                                   ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? OutOfTime
                    : WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT && aborts == Aborts::AreTheCodecs ? Failed
                                                                          : -1;
    if (end != Decoded && end != Failed && end != Refused && end != OutOfTime)
        __builtin_trap(); // died, handed back another size or made a refused call: the input is kept
    return end == Decoded;
}

} // namespace DecoderChild

// A refused allocation comes back as none, as it does under the decoder's RLIMIT_AS: from malloc
// and its kin (AddressSanitizer's), and as std::bad_alloc from operator new. (AddressSanitizer's
// own operator new ends the process at the first refusal: these stand in for it, on its malloc,
// so that its heap checks stay.)
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

void *operator new(std::size_t size)
{
    if (void *p = allocated(size))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocated(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocated(size);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    if (void *p = allocated(size, std::size_t(alignment)))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocated(size, std::size_t(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocated(size, std::size_t(alignment));
}
void operator delete(void *p) noexcept
{
    free(p);
}
void operator delete[](void *p) noexcept
{
    free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    free(p);
}
void operator delete(void *p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void *p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    free(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    free(p);
}
