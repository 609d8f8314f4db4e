#pragma once

#include "UniqueFd.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>

// One message of a SOCK_SEQPACKET socket with descriptors beside it (SCM_RIGHTS), as the program,
// the fork server and the decoders send them to each other.
namespace DescriptorMessage {

// The most descriptors a message is read with; one more than any message carries, so that a
// message with too many is seen.
constexpr int mostDescriptors = 3;

// Sends `bytes` of `data` and the `count` descriptors (at most mostDescriptors); whether the
// message went whole (never when it cannot carry them all). Never raises SIGPIPE.
inline bool send(int socket, const void *data, size_t bytes, const int *descriptors, int count)
{
    if (count < 0 || count > mostDescriptors)
        return false;
    iovec part{const_cast<void *>(data), bytes};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * mostDescriptors)] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (count > 0) {
        message.msg_control = space;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * size_t(count));
        cmsghdr *rights = CMSG_FIRSTHDR(&message);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * size_t(count));
        memcpy(CMSG_DATA(rights), descriptors, sizeof(int) * size_t(count));
    }
    ssize_t sent;
    do {
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == ssize_t(bytes);
}

struct Received
{
    ssize_t bytes = 0;     // as recvmsg() says: 0 when the other end closed, < 0 on failure
    int descriptors = 0;   // how many came (those beyond the room given are closed)
    bool truncated = false; // the message or its descriptors did not fit
};

// Receives one message into `data` (`room` bytes) and its descriptors into `into` (`count` of
// them; close-on-exec).
inline Received receive(int socket, void *data, size_t room, UniqueFd *into, int count)
{
    Received received;
    iovec part{data, room};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * mostDescriptors)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    do {
        received.bytes = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (received.bytes < 0 && errno == EINTR);
    if (received.bytes <= 0)
        return received;
    received.truncated = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < n; ++i, ++received.descriptors) {
            int fd;
            memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (received.descriptors < count)
                into[received.descriptors].reset(fd);
            else
                close(fd);
        }
    }
    return received;
}

} // namespace DescriptorMessage
