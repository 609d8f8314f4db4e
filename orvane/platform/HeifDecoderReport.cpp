/*
 * Reads the decoder's answer as a run of fixed-size records, each followed by its own text, and
 * keeps the last record of each kind. It then turns those records into one outcome. A picture
 * counts as decoded only when the child exited with status 0, sent no failure, and its picture
 * record keeps to the asked size and pixel memory. Otherwise a refused allocation, then the ending
 * signal, then a failure text decide the reason. reason turns the outcome into wording for the
 * log, using the limits' numbers.
 */
#include "HeifDecoderReport.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace {
using DecoderProtocol::Record;
using DecoderProtocol::RecordKind;

// A format value outside the known ones gives 0, which keepsTo takes as a refusal.
int channelsOf(uint32_t format)
{
    switch (DecoderProtocol::PixelFormat(format)) {
    case DecoderProtocol::PixelFormat::Rgb888:
        return 3;
    case DecoderProtocol::PixelFormat::Rgba8888:
    case DecoderProtocol::PixelFormat::Rgba8888Premultiplied:
        return 4;
    }
    return 0;
}

// Whether the pixels the record describes lie within the memory given, at the size asked for.
bool keepsTo(const Record &picture, const QSize &size, quint64 pixelBytes)
{
    // Dividing pixelBytes by the height before multiplying keeps the product from overflowing. For
    // example, 100×50 RGBA with stride 400 needs at least 20000 pixel bytes.
    const int channels = channelsOf(picture.format);
    return channels && picture.width == size.width() && picture.height == size.height()
           && picture.stride >= quint64(picture.width) * quint64(channels) && picture.stride % 4 == 0
           && picture.stride <= pixelBytes / quint64(picture.height)
           && picture.stride * quint64(picture.height) <= pixelBytes;
}
} // namespace

HeifDecoderReport HeifDecoderReport::parse(QByteArrayView answer, const QSize &size, quint64 pixelBytes)
{
    std::optional<Record> picture, failure, dying, ended;
    QString failureText;
    qsizetype at = 0;
    // A trailing piece shorter than a record is ignored.
    while (answer.size() - at >= qsizetype(sizeof(Record))) {
        Record record;
        memcpy(&record, answer.data() + at, sizeof record);
        at += qsizetype(sizeof record);
        // An oversized or cut-off text stops the reading, but the records already read still
        // count.
        if (record.textBytes > DecoderProtocol::maxTextBytes || answer.size() - at < qsizetype(record.textBytes))
            break;
        const QByteArrayView text = answer.sliced(at, record.textBytes);
        at += record.textBytes;
        // A later record of a kind replaces an earlier one. An unknown kind is skipped, and its
        // text is still stepped over.
        switch (record.kind) {
        case RecordKind::Picture:
            picture = record;
            break;
        case RecordKind::Failure:
            failure = record;
            failureText = QString::fromUtf8(text);
            break;
        case RecordKind::Dying:
            dying = record;
            break;
        case RecordKind::Ended:
            ended = record;
            break;
        }
    }

    HeifDecoderReport report;
    // Without an Ended record, exitedWell is false, so the picture is never taken.
    const int status = ended ? ended->value : 0;
    const bool exitedWell = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exitedWell && picture && !failure && keepsTo(*picture, size, pixelBytes)) {
        report.m_outcome = Outcome::Decoded;
        report.m_picture = *picture;
        return report;
    }
    // A refused allocation is checked first, so a child that met its ceiling and was then killed
    // counts as StoppedAtCeiling.
    if ((failure && failure->allocationRefused) || (dying && dying->allocationRefused)) {
        report.m_outcome = Outcome::StoppedAtCeiling;
    } else if (ended && WIFSIGNALED(status)) {
        report.m_signal = WTERMSIG(status);
        report.m_outcome = report.m_signal == SIGXCPU ? Outcome::OutOfCpuTime
                           : report.m_signal == SIGALRM ? Outcome::PastDeadline
                                                        : Outcome::Died;
    } else if (failure) {
        report.m_outcome = Outcome::Unreadable;
        report.m_text = failureText;
    }
    // Anything else stays NoAnswer, such as a clean exit whose picture record did not keep to the
    // size.
    return report;
}

HeifDecoderReport HeifDecoderReport::unanswered()
{
    HeifDecoderReport report;
    report.m_outcome = Outcome::PastDeadline;
    return report;
}

QString HeifDecoderReport::reason(const HeifDecoderLimits &limits) const
{
    switch (m_outcome) {
    case Outcome::Decoded:
        return {};
    case Outcome::StoppedAtCeiling:
        // The ceiling is divided by 1 MiB, so 268435456 shows as 256.
        return QStringLiteral("the decoder stopped at its memory ceiling (%1 MiB)").arg(limits.memoryCeiling / (1024 * 1024));
    case Outcome::OutOfCpuTime:
        return QStringLiteral("the decoder ran out of CPU time (%1 s)").arg(limits.cpuSeconds);
    case Outcome::PastDeadline:
        // A deadlineMs of 2500 shows as 2.5.
        return QStringLiteral("the decoder took longer than %1 s").arg(limits.deadlineMs / 1000.0);
    case Outcome::Died:
        return QStringLiteral("the decoder died (signal %1)").arg(m_signal);
    case Outcome::Unreadable:
        return m_text.isEmpty() ? QStringLiteral("the picture cannot be decoded") : m_text;
    case Outcome::NoAnswer:
        break;
    }
    return QStringLiteral("the decoder ended without an answer");
}
