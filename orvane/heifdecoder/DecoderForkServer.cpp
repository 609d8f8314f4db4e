#include "DecoderForkServer.h"

#include "DescriptorMessage.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace DecoderForkServer {
namespace {

// The program's next request and the decoder socket it carries; none when the program closed its
// socket, or asked in a way this server does not know.
bool receive(int socket, DecoderProtocol::Fork *request, UniqueFd *decoderSocket)
{
    const DescriptorMessage::Received got = DescriptorMessage::receive(socket, request, sizeof *request, decoderSocket, 1);
    return got.bytes == ssize_t(sizeof *request) && !got.truncated && got.descriptors == 1
           && request->version == DecoderProtocol::version;
}

// A copy of this process as a sibling of it: a child of the program's. The raw call, since the C
// library's fork() takes no flags; the copy runs only this process's own code before its decoder
// and no thread of this process ever existed, so nothing the library's fork() would mend is amiss.
pid_t forkAsSibling()
{
    return pid_t(syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr));
}

} // namespace

int serve(int socket, DecoderWorker::Job job, DecoderWorker::RefusalProbe refused, const DecoderWorker::Settings &settings)
{
    // Killed when the program ends, however it ends; and ended at once if it already has.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || (settings.parent > 0 && getppid() != settings.parent))
        return 1;
    for (;;) {
        DecoderProtocol::Fork request;
        UniqueFd decoderSocket;
        if (!receive(socket, &request, &decoderSocket))
            return 0;
        DecoderProtocol::Forked answer;
        answer.sequence = request.sequence;
        const pid_t pid = forkAsSibling();
        if (pid == 0) {
            // The decoder: its own socket as descriptor 3 (in place of the server's), its standard
            // streams as they are (/dev/null), nothing else.
            if (dup2(decoderSocket.get(), 3) != 3)
                _exit(1);
            closefrom(4);
            _exit(DecoderWorker::serve(3, job, refused, settings));
        }
        answer.pid = pid > 0 ? pid : 0;
        answer.error = pid > 0 ? 0 : errno;
        if (send(socket, &answer, sizeof answer, MSG_NOSIGNAL) != ssize_t(sizeof answer))
            return 0;
    }
}

} // namespace DecoderForkServer
