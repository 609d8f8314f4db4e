/*
 * Turns what a decoder process said, and how it ended, into one outcome and a reason. parse()
 * keeps the last well-formed Dying record and the last Picture or Failure record. A Picture that
 * fits the requested size and memory, from a process that was not killed, counts as Decoded.
 * Otherwise a refused allocation, then a killing signal, then a Failure record decide, in that
 * order; anything else keeps the report's default outcome. unanswered() and saidTooMuch() build
 * the outcomes for a process that gave no answer in time or said more than an answer.
 */
#include "HeifDecoderReport.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace {
using DecoderProtocol::Record;
using DecoderProtocol::RecordKind;

int channelsOf(uint32_t format)
{
    switch (DecoderProtocol::PixelFormat(format)) {
    case DecoderProtocol::PixelFormat::Rgb888:
        return 3;
    case DecoderProtocol::PixelFormat::Rgba8888:
    case DecoderProtocol::PixelFormat::Rgba8888Premultiplied:
        return 4;
    }
    // An unknown format value gives 0 channels, which keepsTo() rejects.
    return 0;
}

// Whether the pixels the record describes lie within the memory given, at the size asked for.
bool keepsTo(const Record &picture, const QSize &size, quint64 pixelBytes)
{
    // For example, a 100 × 50 RGBA picture needs a stride of at least 400 that is a multiple of 4.
    // With pixelBytes 20000, a stride of 400 passes (20000 / 50 = 400) and 404 fails. The division
    // bounds the stride before the multiplication, so a huge stride cannot wrap the product.
    const int channels = channelsOf(picture.format);
    return channels && picture.width == size.width() && picture.height == size.height()
           && picture.stride >= quint64(picture.width) * quint64(channels) && picture.stride % 4 == 0
           && picture.stride <= pixelBytes / quint64(picture.height)
           && picture.stride * quint64(picture.height) <= pixelBytes;
}
// The decoder's own words, with every control character written out ("\x1b", "\x0a"): they go
// to the log and the user's terminal, where an escape sequence or a line break would act or forge
// a line of the program's.
QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
} // namespace

HeifDecoderReport HeifDecoderReport::parse(const QList<QByteArray> &messages, std::optional<int> endedStatus,
                                           const QSize &size, quint64 pixelBytes, bool cpuTimeUsedUp)
{
    std::optional<Record> answer, dying;
    QString text;
    for (const QByteArray &message : messages) {
        Record record;
        if (message.size() < qsizetype(sizeof record))
            continue;
        memcpy(&record, message.constData(), sizeof record);
        // textBytes is bounded first, so its sum with the header size cannot wrap; a length that
        // disagrees with the message size means the message is not one record, and it is skipped.
        if (record.textBytes > DecoderProtocol::maxTextBytes || message.size() != qsizetype(sizeof record + record.textBytes))
            continue;
        if (record.kind == RecordKind::Dying) {
            dying = record;
        } else if (record.kind == RecordKind::Picture || record.kind == RecordKind::Failure) {
            answer = record;
            text = quoted(QString::fromUtf8(message.sliced(sizeof record)));
        }
    }

    HeifDecoderReport report;
    const int status = endedStatus.value_or(0);
    const bool killed = endedStatus && WIFSIGNALED(status);
    // A picture from a killed process is not taken, even when its record fits.
    if (answer && answer->kind == RecordKind::Picture && !killed && keepsTo(*answer, size, pixelBytes)) {
        report.m_outcome = Outcome::Decoded;
        report.m_picture = *answer;
        // The process takes another picture only if it did not say it is retiring and has not
        // ended.
        report.m_goesOn = !answer->retiring && !endedStatus;
        return report;
    }
    // Checked before the signal: a refused allocation reported in either record gives
    // StoppedAtCeiling even when the process was then killed.
    if ((answer && answer->allocationRefused) || (dying && dying->allocationRefused)) {
        report.m_outcome = Outcome::StoppedAtCeiling;
    } else if (killed) {
        report.m_signal = WTERMSIG(status);
        // SIGKILL counts as running out of CPU time only when the caller saw the hard CPU limit
        // used up; any other signal, such as SIGSEGV, gives Died.
        report.m_outcome = report.m_signal == SIGXCPU || (report.m_signal == SIGKILL && cpuTimeUsedUp)
                               ? Outcome::OutOfCpuTime
                               : Outcome::Died;
    } else if (answer && answer->kind == RecordKind::Failure) {
        report.m_outcome = Outcome::Unreadable;
        report.m_text = text;
    }
    return report;
}

HeifDecoderReport HeifDecoderReport::unanswered()
{
    HeifDecoderReport report;
    report.m_outcome = Outcome::PastDeadline;
    return report;
}

HeifDecoderReport HeifDecoderReport::saidTooMuch()
{
    HeifDecoderReport report;
    report.m_outcome = Outcome::SaidTooMuch;
    return report;
}

QString HeifDecoderReport::reason(const HeifDecoderLimits &limits) const
{
    switch (m_outcome) {
    case Outcome::Decoded:
        return {};
    case Outcome::StoppedAtCeiling:
        // Integer division, so a ceiling of 160217728 bytes reads as 152 MiB.
        return QStringLiteral("the decoder stopped at its memory ceiling (%1 MiB)").arg(limits.memoryCeiling / (1024 * 1024));
    case Outcome::OutOfCpuTime:
        return QStringLiteral("the decoder ran out of CPU time (%1 s)").arg(limits.cpuSeconds);
    case Outcome::PastDeadline:
        // Divided as a double, so 30000 ms reads as 30 s and 2500 ms as 2.5 s.
        return QStringLiteral("the decoder took longer than %1 s").arg(limits.deadlineMs / 1000.0);
    case Outcome::Died:
        return QStringLiteral("the decoder died (signal %1)").arg(m_signal);
    case Outcome::Unreadable:
        return m_text.isEmpty() ? QStringLiteral("the picture cannot be decoded") : m_text;
    case Outcome::SaidTooMuch:
        return QStringLiteral("the decoder said more than an answer");
    case Outcome::NoAnswer:
        break;
    }
    return QStringLiteral("the decoder ended without an answer");
}
