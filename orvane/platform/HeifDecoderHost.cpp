/*
 * Decodes HEIF pictures in a separate decoder process that is started once and restarted when
 * needed. Each `decode` puts the input into a sealed memory file, makes a second memory file of
 * the exact pixel size and a pipe for the answer. It sends all three descriptors with the request
 * over a SEQPACKET socket, reads the pipe until every writer has closed it, and parses the report.
 * On success it maps the pixel file as a QImage without copying. `m_mutex` guards the process
 * state across `start`, `send` and `stop`, and atomic counters record each outcome.
 */
#include "HeifDecoderHost.h"

#include "DecoderProtocol.h"
#include "HeifDecoderReport.h"
#include "Logging.h"
#include "Shared.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Looked for in the application's folder and in a folder relative to it.
constexpr auto executableName = "orvane-heif-decoder";
// The decoder process answers as soon as a child ends, and a child ends by its own deadline; this
// much longer, the process itself no longer answers and is ended.
constexpr int answerGraceMs = 10'000;

// A process-wide path and arguments set by `setExecutable`, with their own mutex, consulted by
// every host made without an executable of its own.
struct Override
{
    QMutex mutex;
    QString path;
    QStringList arguments;
};
Override &override()
{
    static Override o;
    return o;
}

// Reads `errno`, so it must be called straight after the failing call; `start` sets `errno` from
// `posix_spawn`'s return for this reason.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(strerror(errno)));
}

// The file is sized to `size`, which may exceed `contents`: the pixel file is made with no
// contents and is only sized. Writes loop over partial results and EINTR before the seals are
// added, because a write seal would block later writes.
Result<UniqueFd> memoryFile(const char *name, QByteArrayView contents, quint64 size, unsigned seals)
{
    // Close-on-exec keeps the file out of spawned processes unless it is passed on explicitly.
    UniqueFd fd(memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd)
        return Failure{systemError("no memory file for the picture")};
    if (ftruncate(fd.get(), off_t(size)) != 0)
        return Failure{systemError("no memory for the picture")};
    for (qsizetype at = 0; at < contents.size();) {
        const ssize_t written = pwrite(fd.get(), contents.data() + at, size_t(contents.size() - at), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure so the loop cannot spin forever.
        if (written <= 0)
            return Failure{systemError("no memory for the picture")};
        at += written;
    }
    if (fcntl(fd.get(), F_ADD_SEALS, seals) != 0)
        return Failure{systemError("the picture's memory cannot be sealed")};
    return fd;
}

// Everything the pipe carries until its writers are gone, or nothing after `timeoutMs`.
std::optional<QByteArray> answerOn(int pipe, int timeoutMs)
{
    QByteArray answer;
    // One deadline covers the whole exchange, not each read: every poll waits only for the time
    // that remains.
    const QDeadlineTimer deadline(timeoutMs);
    char buffer[4096];
    for (;;) {
        pollfd readable{pipe, POLLIN, 0};
        const int ready = poll(&readable, 1, int(qMin<qint64>(deadline.remainingTime(), INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll that times out (0) or fails gives no answer at all, and the caller treats the
        // decoder as stuck.
        if (ready <= 0)
            return std::nullopt;
        const ssize_t got = read(pipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file means every write end is closed, and the bytes gathered so far are the
        // answer; a read error also returns them.
        if (got <= 0)
            return answer;
        // More than a decoder writes is not read as an answer, but the pipe is still read to its end.
        if (answer.size() <= qsizetype(DecoderProtocol::maxReportBytes))
            answer.append(buffer, got);
    }
}

QImage::Format imageFormat(uint32_t format)
{
    // Unknown protocol codes map to Format_Invalid.
    switch (DecoderProtocol::PixelFormat(format)) {
    case DecoderProtocol::PixelFormat::Rgb888:
        return QImage::Format_RGB888;
    case DecoderProtocol::PixelFormat::Rgba8888:
        return QImage::Format_RGBA8888;
    case DecoderProtocol::PixelFormat::Rgba8888Premultiplied:
        return QImage::Format_RGBA8888_Premultiplied;
    }
    return QImage::Format_Invalid;
}

// Heap-allocated per image so that `unmap` knows what to release; `unmap` also deletes it.
struct Mapping
{
    void *address;
    size_t length;
};

// The QImage cleanup function, run when the image's pixel buffer is released.
void unmap(void *info)
{
    const auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

// The decoded pixels where the child left them: mapped, not copied.
Result<QImage> imageIn(int pixels, const DecoderProtocol::Record &picture)
{
    // The product is taken in size_t to avoid int overflow: stride 16000 and height 3000 give
    // 48,000,000 bytes.
    const size_t length = size_t(picture.stride) * size_t(picture.height);
    // The mapping is shared and writable, so the image reads the child's pixels in place; the
    // pixel file's shrink seal keeps them readable.
    void *address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, pixels, 0);
    if (address == MAP_FAILED)
        return Failure{systemError("the decoded picture cannot be mapped")};
    // The image does not own the memory; the Mapping passed with `unmap` releases it.
    QImage image(static_cast<uchar *>(address), picture.width, picture.height, qsizetype(picture.stride),
                 imageFormat(picture.format), unmap, new Mapping{address, length});
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace

HeifDecoderHost::HeifDecoderHost(const QString &executable, const QStringList &arguments)
    : m_executable(executable)
    , m_arguments(arguments)
{
}

// Holds the lock because `stop` touches `m_control` and `m_pid`.
HeifDecoderHost::~HeifDecoderHost()
{
    QMutexLocker lock(&m_mutex);
    stop();
}

HeifDecoderHost *HeifDecoderHost::shared()
{
    return Shared<HeifDecoderHost>::instance();
}

QString HeifDecoderHost::executable()
{
    {
        Override &o = override();
        QMutexLocker lock(&o.mutex);
        if (!o.path.isEmpty())
            return o.path;
    }
    // Without an application object there is no folder to search, and `start` then reports the
    // decoder as not installed.
    if (!QCoreApplication::instance())
        return {};
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(executableName);
    for (const QString &candidate :
         {bin.filePath(name), bin.filePath(QStringLiteral(ORVANE_HEIF_DECODER_FROM_BIN "/") + name)}) {
        // The first candidate that is executable wins; cleanPath folds any ".." segments out of
        // the returned path.
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    return {};
}

// Affects only hosts made without an executable, and only the next time they start a process; a
// running one is kept.
void HeifDecoderHost::setExecutable(const QString &path, const QStringList &arguments)
{
    Override &o = override();
    QMutexLocker lock(&o.mutex);
    o.path = path;
    o.arguments = arguments;
}

HeifDecoderHost::Counts HeifDecoderHost::counts() const
{
    // Each counter is read on its own, so the snapshot is not consistent across fields while
    // decodes run.
    return {m_started, m_decoded, m_failed, m_stoppedAtCeiling, m_outOfCpuTime, m_pastDeadline, m_died};
}

Result<QImage> HeifDecoderHost::decode(QByteArrayView bytes, const QSize &size, const HeifDecoderLimits &limits)
{
    // Every failure bumps `m_failed`, plus the specific counter when one is given, and is logged.
    const auto failed = [this](const QString &why, std::atomic<quint64> HeifDecoderHost::*kind = nullptr) {
        count(&HeifDecoderHost::m_failed);
        if (kind)
            count(kind);
        qCWarning(lcDecoder).noquote() << "HEIF picture could not be read:" << why;
        return Failure{why};
    };
    const quint64 pixelBytes = DecoderProtocol::pixelBytesFor(size.width(), size.height());
    // A zero pixel size, such as an empty `size`, is rejected before any file is made.
    if (bytes.isEmpty() || !pixelBytes)
        return failed(QStringLiteral("nothing to decode"));

    // Fully sealed: once the decoder holds it, neither side can change the input.
    Result<UniqueFd> input = memoryFile("orvane-heif-input", bytes, quint64(bytes.size()),
                                        F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    // The child writes into it; it may not shrink it, so that reading it here can never fault.
    Result<UniqueFd> pixels = memoryFile("orvane-heif-pixels", {}, pixelBytes, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    int pipe[2];
    // Both memory files are made before either is checked; when both fail, the input's error is
    // reported.
    if (!input || !pixels)
        return failed(input ? pixels.error() : input.error());
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return failed(systemError("no pipe for the decoder's answer"));
    const UniqueFd answerEnd(pipe[0]);
    UniqueFd childEnd(pipe[1]);

    DecoderProtocol::Request request;
    request.width = size.width();
    request.height = size.height();
    request.threads = limits.threads;
    request.inputBytes = quint64(bytes.size());
    request.pixelBytes = pixelBytes;
    request.memoryCeiling = quint64(qMax<qint64>(0, limits.memoryCeiling));
    request.cpuSeconds = uint32_t(qMax(0, limits.cpuSeconds));
    request.deadlineMs = uint32_t(qMax(0, limits.deadlineMs));
    const int descriptors[DecoderProtocol::DescriptorCount] = {input->get(), pixels->get(), childEnd.get()};

    const int inFlight = ++m_inFlight;
    // compare_exchange_weak reloads `peak` when it fails, so the loop ends once the stored peak is
    // at least `inFlight`: with peak 3 and inFlight 4, it stores 4.
    for (int peak = m_peakInFlight; inFlight > peak && !m_peakInFlight.compare_exchange_weak(peak, inFlight);) {
    }
    // Undoes the increment on every return path, including each failure.
    const auto done = qScopeGuard([this] { --m_inFlight; });
    count(&HeifDecoderHost::m_started);
    if (const Result<void> sent = send(&request, sizeof request, descriptors, DecoderProtocol::DescriptorCount); !sent)
        return failed(sent.error());
    // Only the decoder process and its child write now: the pipe ends when both are done.
    childEnd.reset();

    // With deadlineMs 5000 this waits up to 15 s.
    const std::optional<QByteArray> answer = answerOn(answerEnd.get(), limits.deadlineMs + answerGraceMs);
    if (!answer) {
        // The child ends itself at its deadline; a decoder process that did not say so is stuck.
        QMutexLocker lock(&m_mutex);
        // Kills the shared decoder process; the next `send` starts a new one.
        stop();
        return failed(HeifDecoderReport::unanswered().reason(limits), &HeifDecoderHost::m_pastDeadline);
    }
    const HeifDecoderReport report = HeifDecoderReport::parse(*answer, size, pixelBytes);
    switch (report.outcome()) {
    case HeifDecoderReport::Outcome::Decoded:
        if (Result<QImage> image = imageIn(pixels->get(), report.picture())) {
            count(&HeifDecoderHost::m_decoded);
            return image;
        } else {
            return failed(image.error());
        }
    case HeifDecoderReport::Outcome::StoppedAtCeiling:
        return failed(report.reason(limits), &HeifDecoderHost::m_stoppedAtCeiling);
    case HeifDecoderReport::Outcome::OutOfCpuTime:
        return failed(report.reason(limits), &HeifDecoderHost::m_outOfCpuTime);
    case HeifDecoderReport::Outcome::PastDeadline:
        return failed(report.reason(limits), &HeifDecoderHost::m_pastDeadline);
    case HeifDecoderReport::Outcome::Died:
    case HeifDecoderReport::Outcome::NoAnswer:
        return failed(report.reason(limits), &HeifDecoderHost::m_died);
    case HeifDecoderReport::Outcome::Unreadable:
        break;
    }
    // Unreadable reports count only as plain failures, with no specific counter.
    return failed(report.reason(limits));
}

Result<void> HeifDecoderHost::send(const void *request, size_t size, const int descriptors[], int count)
{
    iovec data{const_cast<void *>(request), size};
    // Sized for the largest descriptor count; `msg_controllen` uses the actual `count`.
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * DecoderProtocol::DescriptorCount)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * size_t(count));
    cmsghdr *rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int) * size_t(count));
    memcpy(CMSG_DATA(rights), descriptors, sizeof(int) * size_t(count));

    // The lock serialises starting, sending and stopping, so a message cannot go to a process
    // being replaced.
    QMutexLocker lock(&m_mutex);
    // A decoder process that went (or was ended) is started anew, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_control) {
            if (const Result<void> started = start(); !started)
                return started;
        }
        ssize_t sent;
        do {
            // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE.
            sent = sendmsg(m_control.get(), &message, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        // A short send counts as failure, like an error: the process is stopped and, on the first
        // attempt, started again.
        if (sent == ssize_t(size))
            return {};
        stop();
    }
    return Failure{QStringLiteral("the HEIF decoder could not be started: it does not take pictures")};
}

Result<void> HeifDecoderHost::start()
{
    // A host's own executable and arguments take precedence; only when it has none are the
    // override path and the override arguments used.
    const QString program = m_executable.isEmpty() ? executable() : m_executable;
    if (program.isEmpty()) {
        return Failure{QStringLiteral("the HEIF decoder could not be started: %1 is not installed beside the program")
                           .arg(QString::fromLatin1(executableName))};
    }
    QStringList arguments = m_arguments;
    if (m_executable.isEmpty()) {
        Override &o = override();
        QMutexLocker lock(&o.mutex);
        arguments = o.arguments;
    }
    int pair[2];
    // SEQPACKET keeps each request as one message with its descriptors; both ends are
    // close-on-exec.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return Failure{QStringLiteral("the HEIF decoder could not be started: ") + systemError("no socket")};
    UniqueFd ours(pair[0]);
    const UniqueFd theirsAnywhere(pair[1]);
    // Above the descriptors the child is given (0 to 3), so that none is overwritten before it moved.
    const UniqueFd theirs(fcntl(theirsAnywhere.get(), F_DUPFD_CLOEXEC, 10));
    if (!theirs)
        return Failure{QStringLiteral("the HEIF decoder could not be started: ") + systemError("no descriptor")};

    // Its standard streams lead nowhere, its socket is descriptor 3, and nothing else of this
    // process reaches it: not a descriptor, not a blocked or ignored signal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto descriptor 3 leaves that copy without close-on-exec, and closefrom_np closes
    // everything above it in the child.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // An empty mask together with every signal reset to default means no blocked or ignored signal
    // is inherited.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(program);
    QList<QByteArray> encoded{path};
    for (const QString &argument : arguments)
        encoded.append(QFile::encodeName(argument));
    QList<char *> argv;
    // `argv` points into `encoded`, which stays alive until after `posix_spawn`.
    for (QByteArray &argument : encoded)
        argv.append(argument.data());
    argv.append(nullptr);
    pid_t pid = 0;
    // `posix_spawn` returns its error number instead of setting `errno`.
    const int error = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        errno = error;
        return Failure{QStringLiteral("the HEIF decoder could not be started: ") + systemError(path.constData())};
    }
    // Both child-side socket descriptors close when this function returns, so only the decoder
    // process holds the other end.
    m_control = std::move(ours);
    m_pid = pid;
    qCDebug(lcDecoder) << "HEIF decoder started:" << program << "process" << pid;
    return {};
}

// Callers hold `m_mutex`. The socket is closed first, then the process is killed and reaped, with
// waitpid retried on EINTR so no zombie is left.
void HeifDecoderHost::stop()
{
    m_control.reset(); // it ends when its socket does; ended outright in case it hangs
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Zeroed so a second `stop` kills nothing.
    m_pid = 0;
}
