#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSize>

#include <optional>

// The frame sizes a coded picture's own bitstream states, which is what its decoder allocates
// whatever the container says: HEVC sequence parameter sets and AV1 sequence headers. Reads
// outside input: every read is bounds-checked, and anything it cannot follow gives none.
namespace CodedFrameSize {

// The luma size of one HEVC sequence parameter set (a NAL unit with its two-byte header, as
// stored), before the conformance window crops it; none when it is not one or is cut short.
std::optional<QSize> hevcSequence(QByteArrayView nal);

// The sizes of every sequence parameter set in HEVC data as the decoder is handed it: NAL units,
// each after a four-byte big-endian length. Stops at the first length that runs past the end, as
// the decoder does. `complete` (when given) is cleared when a parameter set could not be read.
QList<QSize> hevcSequences(QByteArrayView data, bool *complete = nullptr);

// The largest frame size of one AV1 sequence header OBU payload; none when it cannot be read.
std::optional<QSize> av1Sequence(QByteArrayView payload);

// The sizes of every sequence header among AV1 OBUs (low-overhead format: an OBU without a size
// field runs to the end). `complete` as above, also cleared for an OBU that runs past the end.
QList<QSize> av1Sequences(QByteArrayView obus, bool *complete = nullptr);

} // namespace CodedFrameSize
