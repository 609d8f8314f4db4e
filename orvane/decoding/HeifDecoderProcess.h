#pragma once

#include "DecoderProtocol.h"
#include "Result.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>
#include <optional>

// One decoder process as the program sees it: forked for this program by the fork server
// (HeifDecoderForkServer), a child of this program's, with a socket as its descriptor 3 and
// nothing else of the program; limited from outside before its picture, sent that one picture and
// heard from. Nothing it says about itself is taken on its word: its size is measured here, it is
// waited for only until the picture's deadline, and one that says more than an answer is ended.
// Ended and reaped when this object goes. One thread at a time.
class HeifDecoderProcess
{
public:
    // Takes on the decoder process `pid`, forked for this program with the other end of `socket`,
    // once it is seen to be a child of this program's; and bounds the tasks (threads) it may have
    // before it could make any (it reads no picture before it is ready). It is not waited for:
    // ready() does that.
    static Result<std::unique_ptr<HeifDecoderProcess>> adopt(UniqueFd socket, pid_t pid);
    // Waits until it is set up (its libraries loaded, its sandbox entered), at most `readyMs`
    // the first time; at once after.
    Result<void> ready(int readyMs);
    ~HeifDecoderProcess();
    HeifDecoderProcess(const HeifDecoderProcess &) = delete;
    HeifDecoderProcess &operator=(const HeifDecoderProcess &) = delete;

    pid_t pid() const { return m_pid; }

    // Sets its address-space limit to what it maps now plus `memoryCeiling`, and its CPU-time
    // limit to what it has used plus `cpuSeconds`: the process cannot raise them itself. The CPU
    // limit is set hard too, since the soft one only sends SIGXCPU, which a process may ignore;
    // a hard limit can only come down, so it allows at most twice `cpuSeconds` beyond what the
    // process has used, and a process whose hard limit leaves less than `cpuSeconds` is used up.
    // Whichever comes first ends a process that ignores its soft limit: the hard limit or the
    // picture's deadline.
    Result<void> limit(qint64 memoryCeiling, int cpuSeconds);

    // The address space it maps now (nothing when it is gone).
    std::optional<qint64> mappedBytes() const;

    // False when it takes no more pictures (it went, or it is going for being idle). The request
    // is numbered here: only a record of that number answers it.
    bool send(DecoderProtocol::Request request, const int descriptors[DecoderProtocol::DescriptorCount]);

    struct Answer
    {
        // As they came, at most two: the last Dying record, then the answer, unless it ended.
        QList<QByteArray> messages;
        std::optional<int> endedStatus; // when it ended (its wait status)
        bool timedOut = false;           // no answer or no end in time: it was ended
        bool saidTooMuch = false;        // a second Dying record, or a record of another request: it was ended
        bool answeredEarlier = false;    // of those, an earlier request's answer before a word of this one
        bool outOfCpuTime = false;       // it ended killed, its CPU time used up
    };
    // Waits up to `timeoutMs` for the answer to the picture sent, or for the process to end.
    // A process that closed its socket is waited for until the same deadline, then ended.
    Answer await(int timeoutMs);

    // Whether it ended by itself meanwhile (reaped if so).
    bool hasEnded();
    // Kills it and waits until it is gone, its memory with it; its wait status.
    std::optional<int> end();

    // The tasks a decoder may have beyond those its user runs when it starts (RLIMIT_NPROC counts
    // a user's threads of every process): its own 13 at most (libheif's 4, the AV1 decoder's 8,
    // its main thread), those of the decoders that run beside it (one per core, up to 16), and
    // what the user's other programs start meanwhile. A thread flood stops there.
    static constexpr int taskMargin = 256;
    // The tasks the user of this process runs now, as the kernel counts them against that limit.
    static int userTasks();

    // Whether an object of this type holds the process `pid` now: took it on and has not reaped
    // it yet (so that the number still names that process).
    static bool isHeld(pid_t pid);

private:
    HeifDecoderProcess(UniqueFd socket, pid_t pid);
    // Its wait status once it ended (waiting for that when `wait`).
    std::optional<int> reap(bool wait);
    // Its wait status once it ended, waiting until `deadline`; none when it still runs then.
    std::optional<int> reapBy(const QDeadlineTimer &deadline);
    UniqueFd m_socket;
    UniqueFd m_exit; // readable once it ended (a pidfd), where the kernel has them
    pid_t m_pid = 0;
    uint32_t m_sequence = 0; // of the request sent last
    bool m_ready = false;
    double m_cpuLimit = 0;  // the soft CPU limit set last, in seconds of its life
    double m_cpuAtEnd = 0;  // the CPU time it had used when it ended
};
