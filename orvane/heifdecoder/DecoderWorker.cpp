#include "DecoderWorker.h"

#include "DecoderRecord.h"
#include "DescriptorMessage.h"
#include "DecoderSandbox.h"
#include "UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DecoderWorker {
namespace {

using DecoderProtocol::DescriptorCount;

int answerSocket = -1;
RefusalProbe refusalProbe = nullptr;
std::atomic<uint32_t> answering{0}; // the request at work, for a fault's record
// A fault from a stack overflow needs a stack of its own to be reported on.
alignas(16) char faultStack[64 * 1024];

void reportFault(int signal)
{
    DecoderProtocol::Record record;
    record.kind = DecoderProtocol::RecordKind::Dying;
    record.value = signal;
    record.retiring = 1;
    record.sequence = answering.load();
    record.allocationRefused = refusalProbe && refusalProbe() ? 1 : 0;
    DecoderRecord::write(answerSocket, record);
    // The handler was reset: raised again, the signal ends the process as it would have.
    raise(signal);
}

void reportFaults()
{
    stack_t stack{};
    stack.ss_sp = faultStack;
    stack.ss_size = sizeof faultStack;
    sigaltstack(&stack, nullptr);
    struct sigaction fault{};
    fault.sa_handler = reportFault;
    fault.sa_flags = int(SA_RESETHAND | SA_ONSTACK);
    sigemptyset(&fault.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS})
        sigaction(signal, &fault, nullptr);
}

// The AV1 decoder starts a thread for every processor it may run on, each with its own memory:
// at most `most` of them, so that the ceiling's margin holds on a machine of many processors.
// Processes started one after another take different ones.
void runOnAtMost(int most)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) <= most)
        return;
    int cpus[CPU_SETSIZE];
    int count = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus[count++] = cpu;
    }
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    const int first = int(getpid() % count);
    for (int i = 0; i < most; ++i)
        CPU_SET(cpus[(first + i) % count], &chosen);
    sched_setaffinity(0, sizeof chosen, &chosen);
}

void limit(int resource, rlim_t value)
{
    const rlimit both{value, value};
    setrlimit(resource, &both);
}

struct Received
{
    DecoderProtocol::Request request;
    UniqueFd descriptors[DescriptorCount];
    bool complete = false;
};

// One request and its descriptors; `end` when the program closed the socket or it failed.
Received receive(int socket, bool *end)
{
    Received received;
    const DescriptorMessage::Received got =
        DescriptorMessage::receive(socket, &received.request, sizeof received.request, received.descriptors, DescriptorCount);
    *end = got.bytes <= 0;
    received.complete = got.bytes == ssize_t(sizeof received.request) && !got.truncated && got.descriptors == DescriptorCount
                        && received.request.version == DecoderProtocol::version;
    return received;
}

void fail(int socket, const char *why, uint32_t sequence = 0)
{
    DecoderProtocol::Record record;
    record.kind = DecoderProtocol::RecordKind::Failure;
    record.retiring = 1;
    record.sequence = sequence;
    DecoderRecord::write(socket, record, why, strlen(why));
}

} // namespace

bool isControlSocket(int fd)
{
    struct stat info;
    int type = 0;
    socklen_t length = sizeof type;
    return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)
           && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_SEQPACKET;
}

Settings settingsFrom(int argc, char **argv)
{
    Settings settings;
    for (int i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--idle-ms") == 0)
            settings.idleMs = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--parent") == 0)
            settings.parent = atoi(argv[i + 1]);
    }
    return settings;
}

int serve(int socket, Job job, RefusalProbe refused, const Settings &settings)
{
    // Killed when the program ends, however it ends; and ended at once if it already has (the
    // process then belongs to another, whose pid it cannot be).
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || (settings.parent > 0 && getppid() != settings.parent))
        return 1;
    answerSocket = socket;
    refusalProbe = refused;
    signal(SIGPIPE, SIG_IGN); // a program that stopped waiting for an answer is no fault here
    // Every thread would have an arena of its own (64 MiB of address space each), and a thread
    // stack takes what the stack limit says (unbounded: 32 MiB): both fixed, so that the ceiling's
    // margin for threads holds.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    pthread_attr_t threads;
    if (pthread_attr_init(&threads) == 0) {
        pthread_attr_setstacksize(&threads, 8 * 1024 * 1024);
        pthread_setattr_default_np(&threads);
        pthread_attr_destroy(&threads);
    }
    runOnAtMost(settings.processors);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_FSIZE, 0);
    reportFaults();
    std::string why;
    if (!DecoderSandbox::enter(&why)) {
        fail(socket, why.c_str());
        return 1;
    }

    DecoderProtocol::Record ready;
    ready.kind = DecoderProtocol::RecordKind::Ready;
    if (!DecoderRecord::write(socket, ready))
        return 1;
    for (;;) {
        pollfd readable{socket, POLLIN, 0};
        const int polled = poll(&readable, 1, settings.idleMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0) {
            // Idle: the program can send nothing more from now on (it gets EPIPE and starts
            // another process); a picture it sent just before is still served.
            shutdown(socket, SHUT_RD);
        }
        break;
    }
    bool end = false;
    Received received = receive(socket, &end);
    if (end)
        return 0;
    if (!received.complete) {
        fail(socket, "the decoder was asked in a way it does not know", received.request.sequence);
        return 1;
    }
    int descriptors[DescriptorCount];
    for (int i = 0; i < DescriptorCount; ++i)
        descriptors[i] = received.descriptors[i].get();
    answering = received.request.sequence;
    Answer answer = job(received.request, descriptors);
    answer.record.sequence = received.request.sequence;
    for (UniqueFd &fd : received.descriptors)
        fd.reset();
    if (refusalProbe && refusalProbe())
        answer.record.allocationRefused = 1;
    // The decode met a call the sandbox refused: whatever the codec made of the refusal, the
    // picture is not trusted, and the call is named so that the need is seen.
    if (const int call = DecoderSandbox::takeRefusedCall(); call >= 0) {
        answer.record.kind = DecoderProtocol::RecordKind::Failure;
        answer.text = DecoderSandbox::describeRefusal(call);
    }
    answer.record.retiring = 1;
    DecoderRecord::write(socket, answer.record, answer.text.data(), answer.text.size());
    return answer.record.kind == DecoderProtocol::RecordKind::Picture ? 0 : 1;
}

} // namespace DecoderWorker
