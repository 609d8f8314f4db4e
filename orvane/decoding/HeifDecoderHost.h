#pragma once

#include "HeifDecoderForkServer.h"
#include "HeifDecoderLauncher.h"
#include "HeifDecoderLimits.h"
#include "HeifDecoderPool.h"
#include "HeifDecoderProcess.h"
#include "Result.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <memory>

// The program's side of the HEIF decoder processes (orvane-heif-decoder, next to the program or
// in its libexec folder): every HEIF or AVIF picture is decoded in one of them, under the limits
// given here, set by the kernel before it decodes, so that what a picture costs to decode is
// bounded by the system, not by what the file says. A process that fails, meets a limit or dies
// is one clear error for that picture, logged once with the reason. A call waits no longer than
// its picture's deadline, whatever the process does. Each process decodes one picture and is
// ended with its answer, so that none ever sees a second picture. Each is forked from a server
// that has the codecs loaded and reads no picture (HeifDecoderForkServer), and a spare is forked
// ahead for the next picture (HeifDecoderPool), so that its start is off the picture's path. The
// pixels taken are sealed against writing first: no process can change a picture once it is
// accepted.
// Safe on any thread; each call waits for its own picture.
class HeifDecoderHost
{
public:
    // The decoder `executable` with `arguments`; none: the one executable() finds.
    explicit HeifDecoderHost(const QString &executable = QString(), const QStringList &arguments = QStringList());
    // Ends the decoder processes started for the next pictures.
    ~HeifDecoderHost();
    HeifDecoderHost(const HeifDecoderHost &) = delete;
    HeifDecoderHost &operator=(const HeifDecoderHost &) = delete;

    // The process-wide host (a test may put another in its place through Shared).
    static HeifDecoderHost *shared();

    // Decodes HEIF or AVIF `bytes` and hands the picture back at exactly `size` (turned and
    // cropped as the file says, scaled by area if it decodes to another size), in sRGB.
    Result<QImage> decode(QByteArrayView bytes, const QSize &size, const HeifDecoderLimits &limits);

    struct Counts
    {
        quint64 started = 0;   // pictures handed to a decoder process
        quint64 processes = 0; // decoder processes started (spares included, from when asked)
        quint64 decoded = 0;
        quint64 failed = 0; // every failure, of whichever kind below or none of them
        quint64 stoppedAtCeiling = 0;
        quint64 outOfCpuTime = 0;
        quint64 pastDeadline = 0;
        quint64 died = 0; // or ended for saying more than an answer
    };
    Counts counts() const;
    // Pictures handed to the decoder and not yet answered; the most there were at once.
    int inFlight() const { return m_inFlight; }
    int peakInFlight() const { return m_peakInFlight; }
    // Processes started ahead, waiting for their pictures now.
    int spares() const { return m_spares.size(); }

    // The decoder's executable: the one set here, else next to the running program, else in the
    // libexec folder beside its bin folder; empty when none is found.
    static QString executable();
    // Tests: another executable (and its arguments) for the decoder processes that hosts made
    // without one start from now on.
    static void setExecutable(const QString &path, const QStringList &arguments = {});

private:
    // A process ready for a picture (a spare, else new: then `fresh`), with its limits set; or why
    // there is none. Starts a spare for the next picture.
    Result<std::unique_ptr<HeifDecoderProcess>> process(const HeifDecoderLimits &limits, bool *fresh);
    // A new process, forked on the launcher's thread; or why there is none.
    Result<std::unique_ptr<HeifDecoderProcess>> start();
    // Starts a spare, unless as many wait as pictures may be decoded at once.
    void startSpare();
    // Ends `process`, off the caller's path.
    void retire(std::unique_ptr<HeifDecoderProcess> process);
    void count(std::atomic<quint64> HeifDecoderHost::*counter) { ++(this->*counter); }

    const QString m_executable;
    const QStringList m_arguments;
    HeifDecoderPool m_spares;
    std::atomic<int> m_sparesStarting{0};
    std::shared_ptr<HeifDecoderForkServer> m_forkServer; // its idle timer holds it weakly
    HeifDecoderLauncher m_launcher; // after the spares and the server: its last tasks may use them
    HeifDecoderLauncher m_ender;

    std::atomic<quint64> m_started{0}, m_processes{0}, m_decoded{0}, m_failed{0}, m_stoppedAtCeiling{0}, m_outOfCpuTime{0},
        m_pastDeadline{0}, m_died{0};
    std::atomic<int> m_inFlight{0}, m_peakInFlight{0};
};
