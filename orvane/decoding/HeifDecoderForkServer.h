#pragma once

#include "HeifDecoderProcess.h"
#include "Result.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

// The fork server (orvane-heif-decoder) as the program sees it: the process that has the codecs
// loaded, reads no picture ever and forks every decoder process, each a child of this program's
// (HeifDecoderProcess). Started when a decoder is first asked for, with a socket as its descriptor
// 3 and nothing else of the program: no other descriptor, no blocked or ignored signal, none of
// its environment, a session of its own. Ended once no decoder was asked of it for
// DecoderProtocol::idleMs, by the program's own timer, and when this object goes. Safe on any
// thread.
class HeifDecoderForkServer : public std::enable_shared_from_this<HeifDecoderForkServer>
{
public:
    HeifDecoderForkServer();
    ~HeifDecoderForkServer();
    HeifDecoderForkServer(const HeifDecoderForkServer &) = delete;
    HeifDecoderForkServer &operator=(const HeifDecoderForkServer &) = delete;

    // How long a running server is waited for to answer a request. It forks and answers within
    // a millisecond or two; this leaves a machine under full load hundreds of times that, and
    // a server that takes longer (stopped, hung) holds every start waiting behind it (they run
    // on one thread) no longer than this: it is ended, with the decoder it may have forked for
    // that request, and a new one started.
    static constexpr int forkAnswerMs = 2'000;

    // A new decoder process forked by the server of `executable` with `arguments`, which is
    // started first when none runs (or one of another executable). A new server's first answer
    // is waited for at most `startMs` (it loads the codecs first), any later one at most
    // forkAnswerMs; past that the server is ended and a new one asked, once. The parent-death
    // signals of the server and of its decoders follow the calling thread: call it on a thread
    // that lives as long as the program (HeifDecoderLauncher).
    Result<std::unique_ptr<HeifDecoderProcess>> fork(const QString &executable, const QStringList &arguments, int startMs);

private:
    struct Server;
    // The running server of `executable` with `arguments`, started when none is. Under the lock.
    Result<Server *> server(const QString &executable, const QStringList &arguments);
    // Ends the server if nothing was asked of it for its idle time.
    void endIfIdle();

    QMutex m_mutex;
    std::unique_ptr<Server> m_server;
};
