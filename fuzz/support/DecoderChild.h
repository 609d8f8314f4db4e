#pragma once

#include "HeifDecoderLimits.h"
#include "HeifPictureDecoder.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <vector>

// The decoder process's own decode (HeifPictureDecoder, linked in) run the way that process runs
// it: in a child of the fuzzer, with the picture's address-space ceiling as RLIMIT_AS on top of
// what it inherits, in its sandbox (DecoderSandbox), on as many threads as it is given, ended at
// a deadline as the program ends it (shorter here, to fit the fuzzer's time for an input). There a
// refused allocation may end the decode any way (libheif lets a std::bad_alloc of a decoding
// thread end the process): that is the ceiling doing its work. A child that dies without having
// been refused memory is a finding, and so is one that hands back another size than it was asked
// for, and one whose decode made a call the sandbox refuses: each ends the fuzzer's input with a
// trap, so that the input is kept.
//
// The child's coverage is handed back to the fuzzer, which sees only its own counters otherwise.
//
// Linking this file also replaces operator new: a refused allocation comes back as none, as it
// does under the decoder's RLIMIT_AS, and is remembered for the child's end.
namespace DecoderChild {

struct Asked
{
    QSize target;
    HeifDecoderLimits limits;
};

// The decode in this process, into `room`.
HeifPictureDecoder::Outcome decode(const QByteArray &bytes, const Asked &asked, std::vector<uint8_t> &room);

// Room for the pixels of what is asked.
std::vector<uint8_t> roomFor(const Asked &asked);

// Whether `outcome` is a failure or the size asked, within `room`.
bool handsBackWhatWasAsked(const HeifPictureDecoder::Outcome &outcome, const Asked &asked,
                           const std::vector<uint8_t> &room);

// How a child that aborts is taken. Past the program's own check, an abort is a fault of ours;
// fed what that check refuses, libheif 1.15 can fail one of its own assertions (an overlay whose
// dimg names an item with no entry), and the program takes the decoder's death as one error for
// that picture: there, what counts is that the sandbox held, not that the codec did.
enum class Aborts { AreFindings, AreTheCodecs };

// The decode in a sandboxed child under the limits asked: true when it decoded what was asked,
// false when it failed, met its ceiling or ran past its deadline. Traps on a finding.
bool decodesInSandbox(const QByteArray &bytes, const Asked &asked, Aborts aborts = Aborts::AreFindings);

} // namespace DecoderChild
