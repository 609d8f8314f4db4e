// Any input handed straight to the decoder process's own decode, as if the program's first
// refusal in process had let it through: the sandbox and the address-space ceiling are there for
// the pictures that refusal misjudges, so the decode under them is tried on everything, not only
// on what passes it (support/DecoderChild.h says what the child does and what is a finding).
#include "FuzzInput.h"

#include "DecoderChild.h"
#include "HeifDecoderLimits.h"
#include "HeifPictureDecoder.h"

#include <QtGlobal>

#include <unistd.h>

namespace {
// A thumbnail's box: an honest decode is scaled into little, so that the run spends its time on
// the decode and not on scaling.
const QSize box(64, 64);
// The fuzzer runs a few of these children side by side (-fork=3) beside the rest of the machine.
constexpr qint64 childrenAtOnce = 8;
// The fuzzer takes one allocation of its memory limit (scripts/fuzz.sh: -rss_limit_mb=2048) for
// a fault, in the child too: the child's ceiling stays under it.
constexpr qint64 fuzzerAllocationLimit = 2000LL * 1024 * 1024;

// The limits the decoder process is given for a picture it was told nothing true about: the
// ceiling of the largest picture the program lets through, as much as the machine and the
// fuzzer can give each of the children that may run at once.
HeifDecoderLimits limitsFor(qint64 inputBytes)
{
    HeifDecoderLimits limits = HeifDecoderLimits::forPicture(
        0, inputBytes, qint64(DecoderProtocol::pixelBytesFor(box.width(), box.height())));
    const qint64 physical = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    limits.memoryCeiling = qMin(qMin(HeifDecoderLimits::largestCeiling(inputBytes), physical / childrenAtOnce),
                                fuzzerAllocationLimit);
    return limits;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInput::silenceQtMessages();
    HeifPictureDecoder::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    DecoderChild::decodesInSandbox(bytes, {box, limitsFor(bytes.size())}, DecoderChild::Aborts::AreTheCodecs);
    return 0;
}
