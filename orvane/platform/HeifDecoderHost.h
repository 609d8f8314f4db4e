#pragma once

#include "HeifDecoderLimits.h"
#include "Result.h"
#include "UniqueFd.h"

#include <QByteArrayView>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QStringList>

#include <sys/types.h>

#include <atomic>

// The program's side of the HEIF decoder process (orvane-heif-decoder, next to the program or in
// its libexec folder): started at the first picture, it decodes each picture in a child process
// of its own under the limits given here, so that what a picture costs to decode is bounded by the
// kernel, not by what the file says. A child that fails, meets a limit or dies is one clear error
// for that picture, logged once with the reason; the next picture gets a fresh child (and a fresh
// decoder process if that one went). Safe on any thread; each call waits for its own picture.
class HeifDecoderHost
{
public:
    // The decoder `executable` with `arguments`; none: the one executable() finds.
    explicit HeifDecoderHost(const QString &executable = QString(), const QStringList &arguments = QStringList());
    // Closes the decoder process's socket and ends it; its children end with it.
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
        quint64 started = 0; // children asked for
        quint64 decoded = 0;
        quint64 failed = 0; // every failure, of whichever kind below or none of them
        quint64 stoppedAtCeiling = 0;
        quint64 outOfCpuTime = 0;
        quint64 pastDeadline = 0;
        quint64 died = 0;
    };
    Counts counts() const;
    // Pictures handed to the decoder and not yet answered; the most there were at once.
    int inFlight() const { return m_inFlight; }
    int peakInFlight() const { return m_peakInFlight; }

    // The decoder's executable: the one set here, else next to the running program, else in the
    // libexec folder beside its bin folder; empty when none is found.
    static QString executable();
    // Tests: another executable (and its arguments) for the decoder processes of hosts made
    // without one, from their next start on.
    static void setExecutable(const QString &path, const QStringList &arguments = {});

private:
    Result<void> send(const void *request, size_t size, const int descriptors[], int count);
    Result<void> start();
    void stop();
    void count(std::atomic<quint64> HeifDecoderHost::*counter) { ++(this->*counter); }

    const QString m_executable;
    const QStringList m_arguments;
    QMutex m_mutex; // the decoder process and its socket
    UniqueFd m_control;
    pid_t m_pid = 0;

    std::atomic<quint64> m_started{0}, m_decoded{0}, m_failed{0}, m_stoppedAtCeiling{0}, m_outOfCpuTime{0},
        m_pastDeadline{0}, m_died{0};
    std::atomic<int> m_inFlight{0}, m_peakInFlight{0};
};
