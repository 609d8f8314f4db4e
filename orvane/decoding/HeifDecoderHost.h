#pragma once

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
// is one clear error for that picture, logged once with the reason, and is not used again; the
// next picture gets another. A call waits no longer than its picture's deadline, whatever the
// process does. Processes that decoded well are kept for the next pictures (a new process would
// pay again for every page of memory it touches) as HeifDecoderPool measures and allows.
// Safe on any thread; each call waits for its own picture.
class HeifDecoderHost
{
public:
    // The decoder `executable` with `arguments`; none: the one executable() finds.
    explicit HeifDecoderHost(const QString &executable = QString(), const QStringList &arguments = QStringList());
    // Ends the decoder processes kept for the next pictures.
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
        quint64 processes = 0; // decoder processes started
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

    // The decoder's executable: the one set here, else next to the running program, else in the
    // libexec folder beside its bin folder; empty when none is found.
    static QString executable();
    // Tests: another executable (and its arguments) for the decoder processes that hosts made
    // without one start from now on.
    static void setExecutable(const QString &path, const QStringList &arguments = {});

private:
    // A process ready for a picture (kept, else new: then `fresh`), with its limits set; or why
    // there is none.
    Result<std::unique_ptr<HeifDecoderProcess>> process(const HeifDecoderLimits &limits, bool *fresh);
    void count(std::atomic<quint64> HeifDecoderHost::*counter) { ++(this->*counter); }

    const QString m_executable;
    const QStringList m_arguments;
    HeifDecoderPool m_kept;

    std::atomic<quint64> m_started{0}, m_processes{0}, m_decoded{0}, m_failed{0}, m_stoppedAtCeiling{0}, m_outOfCpuTime{0},
        m_pastDeadline{0}, m_died{0};
    std::atomic<int> m_inFlight{0}, m_peakInFlight{0};
};
