#pragma once

#include "DecoderProtocol.h"
#include "Result.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>
#include <optional>

// One decoder process (orvane-heif-decoder) as the program sees it: started with a socket as
// its descriptor 3 and nothing else of the program (no other descriptor, no blocked or ignored
// signal), limited from outside before each picture, sent pictures and heard from. Ended and
// reaped when this object goes. One thread at a time.
class HeifDecoderProcess
{
public:
    // Starts it and waits until it is set up (its libraries loaded), at most `readyMs`.
    static Result<std::unique_ptr<HeifDecoderProcess>> start(const QString &executable, const QStringList &arguments,
                                                              int readyMs);
    ~HeifDecoderProcess();
    HeifDecoderProcess(const HeifDecoderProcess &) = delete;
    HeifDecoderProcess &operator=(const HeifDecoderProcess &) = delete;

    pid_t pid() const { return m_pid; }

    // Sets its address-space limit to what it maps now plus `memoryCeiling`, and its CPU-time
    // limit to what it has used plus `cpuSeconds`: the process cannot raise them itself.
    Result<void> limit(qint64 memoryCeiling, int cpuSeconds);

    // False when it takes no more pictures (it went, or it is going for being idle).
    bool send(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount]);

    struct Answer
    {
        QList<QByteArray> messages;      // as they came; the last is the answer, unless it ended
        std::optional<int> endedStatus; // when it ended (its wait status)
        bool timedOut = false;           // no answer in time: it was ended
    };
    // Waits up to `timeoutMs` for the answer to the picture sent, or for the process to end.
    Answer await(int timeoutMs);

    // Whether it ended by itself meanwhile (reaped if so).
    bool hasEnded();

private:
    HeifDecoderProcess(UniqueFd socket, pid_t pid);
    // Its wait status once it ended (waiting for that when `wait`).
    std::optional<int> reap(bool wait);

    UniqueFd m_socket;
    pid_t m_pid = 0;
};
