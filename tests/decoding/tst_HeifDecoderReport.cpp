/*
 * Builds decoder messages byte for byte (a record's raw bytes, then its text) and hands them to
 * HeifDecoderReport::parse, with a wait status or none. Each case checks the outcome, whether the
 * process may be used again and the reason text. The limits only fill in the numbers of the
 * reasons, so the cases fix the ceiling at 100 MiB and CPU time at 90 s. The wait statuses follow
 * the POSIX layout that the helpers build.
 */
#include "QtPrinters.h"

#include "HeifDecoderReport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

using DecoderProtocol::Record;
using DecoderProtocol::RecordKind;
using Outcome = HeifDecoderReport::Outcome;

const QSize asked(64, 48);
// The memory given for the answer's pixels at the asked 64 x 48 size; each case's picture record
// is judged against it.
const quint64 room = DecoderProtocol::pixelBytesFor(64, 48);

QByteArray message(Record record, const QByteArray &text = {})
{
    // The record announces how many text bytes follow it; a message whose text falls short of this
    // count is cut (see the "cut message" case).
    record.textBytes = uint32_t(text.size());
    // The message is the record's in-memory bytes as they stand, so the sender and the parser must
    // share the struct's layout.
    QByteArray bytes(reinterpret_cast<const char *>(&record), sizeof record);
    return bytes + text;
}

// By default this is a 64 x 48 Rgb888 picture with the stride for three bytes per pixel, which
// fits both the asked size and room.
Record picture(int width = 64, int height = 48, quint64 stride = DecoderProtocol::strideFor(64, 3))
{
    Record r;
    r.kind = RecordKind::Picture;
    r.width = width;
    r.height = height;
    r.stride = stride;
    r.format = uint32_t(DecoderProtocol::PixelFormat::Rgb888);
    return r;
}

// With refused set, the failure reads as stopping at the memory ceiling rather than as an
// unreadable file.
Record failure(bool refused = false)
{
    Record r;
    r.kind = RecordKind::Failure;
    r.allocationRefused = refused;
    return r;
}

// value carries the signal; with refused set, the death is put down to the ceiling, as the SIGSEGV
// and SIGABRT cases show.
Record dying(int signal, bool refused = false)
{
    Record r;
    r.kind = RecordKind::Dying;
    r.value = signal;
    r.allocationRefused = refused;
    return r;
}

int killedBy(int signal)
{
    return signal; // a wait status of a process ended by `signal`
}

int exited(int code)
{
    // The exit code sits in the second byte of a wait status, so exited(3) is 768.
    return code << 8;
}

} // namespace

// What the program makes of a decoder's answer and of how it ended. The pixels are used only
// when a picture record says they lie within the memory given, at the size asked for; anything
// else is one reason, and only a process that answered well and goes on is used again.
TEST(HeifDecoderReport, AnswersAndEndingsGiveOneOutcome)
{
    Record retiring = picture();
    retiring.retiring = 1;
    // A stride twice that of four bytes per pixel, so its rows claim more than room holds.
    Record beyondRoom = picture(64, 48, DecoderProtocol::strideFor(64, 4) * 2);
    Record badFormat = picture();
    badFormat.format = 9;
    QByteArray cut = message(failure(), "why");
    // Dropping the last text byte leaves two bytes where textBytes says three.
    cut.chop(1);

    const struct
    {
        const char *name;
        QList<QByteArray> messages;
        std::optional<int> ended;
        Outcome outcome;
        bool goesOn;
        const char *reason;
        bool cpuTimeUsedUp = false;
    } cases[] = {
        {"a picture", {message(picture())}, {}, Outcome::Decoded, true, ""},
        {"a picture, its process retiring", {message(retiring)}, {}, Outcome::Decoded, false, ""},
        {"a picture, then the end", {message(picture())}, exited(0), Outcome::Decoded, false, ""},
        {"a picture of another size", {message(picture(64, 49))}, {}, Outcome::NoAnswer, false,
         "the decoder ended without an answer"},
        {"a picture beyond its memory", {message(beyondRoom)}, {}, Outcome::NoAnswer, false,
         "the decoder ended without an answer"},
        {"a picture of no known format", {message(badFormat)}, {}, Outcome::NoAnswer, false,
         "the decoder ended without an answer"},
        {"a picture from a process killed meanwhile", {message(picture())}, killedBy(SIGKILL), Outcome::Died, false,
         "the decoder died (signal 9)"},
        {"libheif refused it", {message(failure(), "Invalid input: No 'ftyp' box")}, {}, Outcome::Unreadable, false,
         "Invalid input: No 'ftyp' box"},
        {"refused memory", {message(failure(true), "Memory allocation error")}, {}, Outcome::StoppedAtCeiling, false,
         "the decoder stopped at its memory ceiling (100 MiB)"},
        {"a fault after refused memory", {message(dying(SIGSEGV, true))}, killedBy(SIGSEGV), Outcome::StoppedAtCeiling,
         false, "the decoder stopped at its memory ceiling (100 MiB)"},
        {"an abort after refused memory", {message(dying(SIGABRT, true))}, killedBy(SIGABRT), Outcome::StoppedAtCeiling,
         false, "the decoder stopped at its memory ceiling (100 MiB)"},
        {"a fault", {message(dying(SIGSEGV))}, killedBy(SIGSEGV), Outcome::Died, false, "the decoder died (signal 11)"},
        {"out of CPU time", {}, killedBy(SIGXCPU), Outcome::OutOfCpuTime, false, "the decoder ran out of CPU time (90 s)"},
        {"at its hard CPU limit", {}, killedBy(SIGKILL), Outcome::OutOfCpuTime, false,
         "the decoder ran out of CPU time (90 s)", true},
        {"an exit without a word", {}, exited(3), Outcome::NoAnswer, false, "the decoder ended without an answer"},
        {"a cut message", {cut}, exited(0), Outcome::NoAnswer, false, "the decoder ended without an answer"},
        {"a message too short for a record", {QByteArray("abc")}, exited(0), Outcome::NoAnswer, false,
         "the decoder ended without an answer"},
    };
    HeifDecoderLimits limits;
    limits.memoryCeiling = 100 * 1024 * 1024;
    limits.cpuSeconds = 90;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // cpuTimeUsedUp tells a SIGKILL at the hard CPU limit apart from any other SIGKILL.
        const HeifDecoderReport report = HeifDecoderReport::parse(c.messages, c.ended, asked, room, c.cpuTimeUsedUp);
        EXPECT_EQ(report.outcome(), c.outcome);
        EXPECT_EQ(report.processGoesOn(), c.goesOn);
        EXPECT_EQ(report.reason(limits), QString::fromUtf8(c.reason));
    }
    // 2500 ms appears as "2.5 s" in the deadline reason.
    limits.deadlineMs = 2500;
    EXPECT_EQ(HeifDecoderReport::unanswered().outcome(), Outcome::PastDeadline);
    EXPECT_EQ(HeifDecoderReport::unanswered().reason(limits), QStringLiteral("the decoder took longer than 2.5 s"));
    EXPECT_EQ(HeifDecoderReport::saidTooMuch().reason(limits), QStringLiteral("the decoder said more than an answer"));
}
