/*
 * Runs one loop that waits on the control socket and on a signalfd for SIGCHLD. Each complete
 * request (whole struct, exactly DescriptorCount descriptors, matching version) is forked into a
 * child that runs DecoderChild::run with the raw descriptors. The parent keeps only that request's
 * Report descriptor, keyed by the child's pid, and when it reaps the child it writes an Ended
 * record with the wait status there. A malformed request gets a Failure record on its Report
 * descriptor, if one came, and serving goes on. The loop returns 0 when the socket ends or fails,
 * and 1 when poll or signalfd fails.
 */
#include "DecoderServer.h"

#include "DecoderRecord.h"
#include "UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace DecoderServer {
namespace {

using DecoderProtocol::DescriptorCount;

struct Received
{
    DecoderProtocol::Request request;
    UniqueFd descriptors[DescriptorCount];
    bool complete = false;
};

// One request and its descriptors; `end` when the program closed the socket or it failed.
Received receive(int control, bool *end)
{
    Received received;
    iovec data{&received.request, sizeof received.request};
    // Room for one descriptor more than a request carries, so a request with too many still
    // arrives whole and is caught by the count, not only by truncation.
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * (DescriptorCount + 1))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    ssize_t got;
    do {
        // MSG_CMSG_CLOEXEC makes each received descriptor close-on-exec; a call cut short by a
        // signal is retried.
        got = recvmsg(control, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    *end = got <= 0;
    // Counts every descriptor received, extras included, so that a surplus makes the request
    // incomplete below.
    int count = 0;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        // Descriptor count in this header: its length less the bare header length, in ints.
        const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < n; ++i) {
            int fd;
            memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            // Descriptors past the room are closed at once, so they cannot leak, but still
            // counted.
            if (count < DescriptorCount)
                received.descriptors[count].reset(fd);
            else
                close(fd);
            ++count;
        }
    }
    // Also incomplete when fewer descriptors came; those that did come stay owned by `received`.
    received.complete = got == ssize_t(sizeof received.request) && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))
                        && count == DescriptorCount && received.request.version == DecoderProtocol::version;
    return received;
}

// Sends a Failure record with `why` as its text on `report`; the write's result is ignored.
void failed(int report, const char *why)
{
    DecoderProtocol::Record record;
    record.kind = DecoderProtocol::RecordKind::Failure;
    DecoderRecord::write(report, record, why, strlen(why));
}

} // namespace

// fstat rules out non-sockets before SO_TYPE is asked; a stream or datagram socket fails the type
// test.
bool isControlSocket(int fd)
{
    struct stat info;
    int type = 0;
    socklen_t length = sizeof type;
    return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)
           && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_SEQPACKET;
}

int serve(int control, DecoderChild::Job job, DecoderChild::RefusalProbe refused)
{
    signal(SIGPIPE, SIG_IGN); // a program that stopped waiting for an answer is no fault here
    // What each child inherits. Every thread would have an arena of its own (64 MiB of address
    // space each), and a thread stack takes what the stack limit says (unbounded: 32 MiB): both
    // fixed, so that the ceiling's margin for threads holds.
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t threads;
    if (pthread_attr_init(&threads) == 0) {
        pthread_attr_setstacksize(&threads, 8 * 1024 * 1024);
        pthread_setattr_default_np(&threads);
        pthread_attr_destroy(&threads);
    }

    sigset_t childSignals;
    sigemptyset(&childSignals);
    sigaddset(&childSignals, SIGCHLD);
    // SIGCHLD is blocked so it queues for the signalfd instead of being delivered; forked children
    // inherit this mask.
    sigprocmask(SIG_BLOCK, &childSignals, nullptr);
    // Non-blocking, so the drain loop below stops once the queue is empty.
    const UniqueFd ended(signalfd(-1, &childSignals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!ended)
        return 1;

    // Holds each child's Report descriptor from fork until the child is reaped.
    std::map<pid_t, UniqueFd> reports; // of the children alive
    // Taken once, before any fork, and handed to each child.
    const pid_t self = getpid();
    for (;;) {
        // No timeout: the loop wakes only for a request or an ended child.
        pollfd watched[2] = {{control, POLLIN, 0}, {ended.get(), POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (watched[1].revents) {
            signalfd_siginfo info;
            // SIGCHLD signals merge, so the readings say nothing about how many ended; they are
            // only drained, and waitpid with WNOHANG reaps every ended child.
            while (read(ended.get(), &info, sizeof info) == ssize_t(sizeof info)) {
            }
            int status = 0;
            pid_t pid;
            while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
                const auto report = reports.find(pid);
                // A pid with no Report descriptor gets no record.
                if (report == reports.end())
                    continue;
                DecoderProtocol::Record record;
                record.kind = DecoderProtocol::RecordKind::Ended;
                record.value = status;
                // The raw wait status, so the reader can tell an exit code from a killing signal.
                DecoderRecord::write(report->second.get(), record);
                reports.erase(report);
            }
        }
        // Ended children are reported first, even when a request is waiting too.
        if (!watched[0].revents)
            continue;
        bool end = false;
        Received received = receive(control, &end);
        if (end)
            return 0; // the program is gone, or its socket: so are the children
        // A malformed request is answered when it names a Report descriptor, and the server keeps
        // serving.
        if (!received.complete) {
            if (received.descriptors[DecoderProtocol::Report])
                failed(received.descriptors[DecoderProtocol::Report].get(), "the decoder was asked in a way it does not know");
            continue;
        }
        // The child gets plain ints; in the parent only the Report descriptor is kept past this
        // iteration.
        int descriptors[DescriptorCount];
        for (int i = 0; i < DescriptorCount; ++i)
            descriptors[i] = received.descriptors[i].get();
        const pid_t pid = fork();
        if (pid == 0)
            DecoderChild::run(received.request, descriptors, self, job, refused);
        if (pid < 0) {
            failed(descriptors[DecoderProtocol::Report], "the decoder cannot start a process for the picture");
            continue;
        }
        // Moved into the map so it is still there when the child's Ended record is written.
        reports[pid] = std::move(received.descriptors[DecoderProtocol::Report]);
    }
}

} // namespace DecoderServer
