#include "HeifDecoderHost.h"

#include "DecoderProtocol.h"
#include "HeifDecoderReport.h"
#include "Logging.h"
#include "Shared.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr auto executableName = "orvane-heif-decoder";
// The fork server loads libheif and its codecs in a few dozen milliseconds, and a decoder forked
// from it enters its sandbox in a few; a loaded machine may take long.
constexpr int readyMs = 20'000;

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

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(strerror(errno)));
}

Result<UniqueFd> memoryFile(const char *name, QByteArrayView contents, quint64 size, unsigned seals)
{
    UniqueFd fd(memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd)
        return Failure{systemError("no memory file for the picture")};
    if (ftruncate(fd.get(), off_t(size)) != 0)
        return Failure{systemError("no memory for the picture")};
    for (qsizetype at = 0; at < contents.size();) {
        const ssize_t written = pwrite(fd.get(), contents.data() + at, size_t(contents.size() - at), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Failure{systemError("no memory for the picture")};
        at += written;
    }
    if (fcntl(fd.get(), F_ADD_SEALS, seals) != 0)
        return Failure{systemError("the picture's memory cannot be sealed")};
    return fd;
}

QImage::Format imageFormat(uint32_t format)
{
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

struct Mapping
{
    void *address;
    size_t length;
};

void unmap(void *info)
{
    const auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

// Whether `pixels` is sealed against writing from now on (EBUSY: a writable mapping is left).
bool sealAgainstWriting(int pixels)
{
    return fcntl(pixels, F_ADD_SEALS, F_SEAL_WRITE) == 0;
}

// The decoded pixels where the decoder left them, sealed: mapped (in one go) for reading, not
// copied. A private mapping, since kernels before 6.7 refuse a shared one of a sealed file; a
// QImage on read-only memory copies it before any change.
Result<QImage> imageIn(int pixels, const DecoderProtocol::Record &picture)
{
    const size_t length = size_t(picture.stride) * size_t(picture.height);
    void *address = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, pixels, 0);
    if (address == MAP_FAILED)
        return Failure{systemError("the decoded picture cannot be mapped")};
    QImage image(static_cast<const uchar *>(address), picture.width, picture.height, qsizetype(picture.stride),
                 imageFormat(picture.format), unmap, new Mapping{address, length});
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace

HeifDecoderHost::HeifDecoderHost(const QString &executable, const QStringList &arguments)
    : m_executable(executable)
    , m_arguments(arguments)
    , m_forkServer(std::make_shared<HeifDecoderForkServer>())
{
}

HeifDecoderHost::~HeifDecoderHost() = default;

HeifDecoderHost *HeifDecoderHost::shared()
{
    static HeifDecoderHost processWide; // made once, thread-safe: pictures are decoded on many threads
    return Shared<HeifDecoderHost>::exists() ? Shared<HeifDecoderHost>::instance() : &processWide;
}

QString HeifDecoderHost::executable()
{
    {
        Override &o = override();
        QMutexLocker lock(&o.mutex);
        if (!o.path.isEmpty())
            return o.path;
    }
    if (!QCoreApplication::instance())
        return {};
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(executableName);
    for (const QString &candidate :
         {bin.filePath(name), bin.filePath(QStringLiteral(ORVANE_HEIF_DECODER_FROM_BIN "/") + name)}) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    return {};
}

void HeifDecoderHost::setExecutable(const QString &path, const QStringList &arguments)
{
    Override &o = override();
    QMutexLocker lock(&o.mutex);
    o.path = path;
    o.arguments = arguments;
}

HeifDecoderHost::Counts HeifDecoderHost::counts() const
{
    return {m_started, m_processes, m_decoded, m_failed, m_stoppedAtCeiling, m_outOfCpuTime, m_pastDeadline, m_died};
}

Result<std::unique_ptr<HeifDecoderProcess>> HeifDecoderHost::start()
{
    QString program = m_executable;
    QStringList arguments = m_arguments;
    if (program.isEmpty()) {
        program = executable();
        Override &o = override();
        QMutexLocker lock(&o.mutex);
        arguments = o.arguments;
    }
    if (program.isEmpty()) {
        return Failure{QStringLiteral("the HEIF decoder could not be started: %1 is not installed beside the program")
                           .arg(QString::fromLatin1(executableName))};
    }
    Result<std::unique_ptr<HeifDecoderProcess>> started = Failure{QString()};
    m_launcher.run([&] { started = m_forkServer->fork(program, arguments, readyMs); });
    if (started)
        qCDebug(lcDecoder) << "HEIF decoder started:" << program << "process" << started.value()->pid();
    return started;
}

void HeifDecoderHost::startSpare()
{
    const int most = qBound(2, QThread::idealThreadCount(), 16);
    if (m_spares.size() + m_sparesStarting >= most)
        return;
    ++m_sparesStarting;
    count(&HeifDecoderHost::m_processes);
    m_launcher.post([this] {
        if (Result<std::unique_ptr<HeifDecoderProcess>> spare = start())
            m_spares.keep(std::move(spare).value());
        --m_sparesStarting;
    });
}

void HeifDecoderHost::retire(std::unique_ptr<HeifDecoderProcess> process)
{
    if (!process)
        return;
    // Killed now (unless reaped already: pid 0 would name this program's group); its memory torn
    // down and the process reaped on a thread of its own.
    if (process->pid() > 0)
        kill(process->pid(), SIGKILL);
    m_ender.post([ended = std::shared_ptr<HeifDecoderProcess>(std::move(process))] {});
}

Result<std::unique_ptr<HeifDecoderProcess>> HeifDecoderHost::process(const HeifDecoderLimits &limits, bool *fresh)
{
    *fresh = false;
    // The next picture's spare, once this one has its process.
    const auto ahead = qScopeGuard([this] { startSpare(); });
    std::unique_ptr<HeifDecoderProcess> found = m_spares.take();
    // A spare being started now is taken once it is there, before a new one is started.
    if (!found && m_sparesStarting > 0)
        m_launcher.run([&] { found = m_spares.take(); });
    while (found) {
        if (found->ready(readyMs) && found->limit(limits.memoryCeiling, limits.cpuSeconds))
            return found;
        found = m_spares.take();
    }
    *fresh = true;
    Result<std::unique_ptr<HeifDecoderProcess>> started = start();
    if (!started)
        return started;
    count(&HeifDecoderHost::m_processes);
    if (const Result<void> ready = started.value()->ready(readyMs); !ready)
        return Failure{ready.error()};
    if (const Result<void> limited = started.value()->limit(limits.memoryCeiling, limits.cpuSeconds); !limited)
        return Failure{limited.error()};
    return started;
}

Result<QImage> HeifDecoderHost::decode(QByteArrayView bytes, const QSize &size, const HeifDecoderLimits &limits)
{
    const auto failed = [this](const QString &why, std::atomic<quint64> HeifDecoderHost::*kind = nullptr) {
        count(&HeifDecoderHost::m_failed);
        if (kind)
            count(kind);
        qCWarning(lcDecoder).noquote() << "HEIF picture could not be read:" << why;
        return Failure{why};
    };
    const quint64 pixelBytes = DecoderProtocol::pixelBytesFor(size.width(), size.height());
    if (bytes.isEmpty() || !pixelBytes)
        return failed(QStringLiteral("nothing to decode"));

    Result<UniqueFd> input = memoryFile("orvane-heif-input", bytes, quint64(bytes.size()),
                                        F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    // The decoder writes into it; it may not shrink it, so that reading it here can never fault.
    // Sealed against writing once answered (so not against new seals yet).
    Result<UniqueFd> pixels = memoryFile("orvane-heif-pixels", {}, pixelBytes, F_SEAL_SHRINK | F_SEAL_GROW);
    if (!input || !pixels)
        return failed(input ? pixels.error() : input.error());
    DecoderProtocol::Request request;
    request.width = size.width();
    request.height = size.height();
    request.threads = limits.threads;
    request.inputBytes = quint64(bytes.size());
    request.pixelBytes = pixelBytes;
    const int descriptors[DecoderProtocol::DescriptorCount] = {input->get(), pixels->get()};

    const int inFlight = ++m_inFlight;
    for (int peak = m_peakInFlight; inFlight > peak && !m_peakInFlight.compare_exchange_weak(peak, inFlight);) {
    }
    const auto done = qScopeGuard([this] { --m_inFlight; });
    count(&HeifDecoderHost::m_started);

    // A spare may have just gone for being idle: it takes nothing, and the next does.
    std::unique_ptr<HeifDecoderProcess> process;
    HeifDecoderProcess::Answer answer;
    for (bool fresh = false; !fresh;) {
        Result<std::unique_ptr<HeifDecoderProcess>> ready = this->process(limits, &fresh);
        if (!ready)
            return failed(ready.error());
        process = std::move(ready).value();
        if (!process->send(request, descriptors)) {
            if (fresh)
                return failed(QStringLiteral("the HEIF decoder could not be started: it takes no pictures"));
            continue;
        }
        answer = process->await(limits.deadlineMs);
        break;
    }
    // It answered, or it is gone: never given another picture.
    const auto ended = qScopeGuard([&] { retire(std::move(process)); });

    if (answer.timedOut)
        return failed(HeifDecoderReport::unanswered().reason(limits), &HeifDecoderHost::m_pastDeadline);
    if (answer.saidTooMuch)
        return failed(HeifDecoderReport::saidTooMuch().reason(limits), &HeifDecoderHost::m_died);
    const HeifDecoderReport report =
        HeifDecoderReport::parse(answer.messages, answer.endedStatus, size, pixelBytes, answer.outOfCpuTime);
    switch (report.outcome()) {
    case HeifDecoderReport::Outcome::Decoded:
        // No process may write the pixels once they are taken. The seal is granted only when no
        // writable mapping of them is left: a decoder that kept its own is ended first.
        if (!sealAgainstWriting(pixels->get())) {
            process->end();
            if (!sealAgainstWriting(pixels->get()))
                return failed(systemError("the decoded picture cannot be sealed"));
        }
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
    case HeifDecoderReport::Outcome::SaidTooMuch:
        return failed(report.reason(limits), &HeifDecoderHost::m_died);
    case HeifDecoderReport::Outcome::Unreadable:
        break;
    }
    return failed(report.reason(limits));
}
