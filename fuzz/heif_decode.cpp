// A picture file decoded the way the program decodes every picture it reads.
//
// HEIF and AVIF: the program's first refusal in process (container, size limit, structure check),
// then the decoder process's own decode in a sandboxed child under the limits that process sets
// for the picture (support/DecoderChild.h). What decoded in the child is decoded again in this
// process, where AddressSanitizer sees its memory. (heif_worker_decode hands every input to the
// child, whatever the first refusal says.)
//
// Other formats: ImageFileManager::readImage fitted into a thumbnail's box.
#include "FuzzInput.h"

#include "DecoderChild.h"
#include "FittedSize.h"
#include "HeifCodec.h"
#include "HeifDecodeCheck.h"
#include "HeifDecoderLimits.h"
#include "HeifPictureDecoder.h"
#include "ImageFileManager.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// Pictures within the program's limit can still take a gigabyte to decode; the run decodes only
// small ones, so that it finds faults rather than spends its time in large honest decodes.
// Every input is still checked, and a small declared size says nothing of what is decoded.
constexpr qint64 decodedHere = 1024 * 1024;
// The box the decode is scaled into, as a card's thumbnail is.
const QSize box(64, 64);

qint64 pixels(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

void decodeHeif(const QByteArray &bytes)
{
    qint64 read = 0;
    const Result<QSize> checked = HeifDecodeCheck::check(bytes, &read);
    if (read > HeifDecodeCheck::bytesReadPerFileByte * bytes.size())
        __builtin_trap(); // the check's work is bounded by the file's size, whatever its structure
    const std::optional<QSize> shown = HeifCodec::sizeOfData(bytes);
    if (!checked || !shown || pixels(*checked) > decodedHere)
        return;
    // As the program asks: the displayed size fitted into the box, and the limits of the coded
    // size (the larger of the declared and the displayed one).
    const QSize target = fittedSize(*shown, box);
    const DecoderChild::Asked asked{
        target, HeifDecoderLimits::forPicture(qMax(pixels(*checked), pixels(*shown)), bytes.size(),
                                              qint64(DecoderProtocol::pixelBytesFor(target.width(), target.height())))};
    if (!DecoderChild::decodesInSandbox(bytes, asked))
        return;
    std::vector<uint8_t> room = DecoderChild::roomFor(asked);
    if (!DecoderChild::handsBackWhatWasAsked(DecoderChild::decode(bytes, asked, room), asked, room))
        __builtin_trap();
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
    if (HeifCodec::isHeif(bytes.first(qMin<qsizetype>(bytes.size(), 64)))) {
        decodeHeif(bytes);
        return 0;
    }
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    const QSize declared = QImageReader(&probe).size();
    if (!declared.isValid() || pixels(declared) > decodedHere)
        return 0;
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const QImage fitted = ImageFileManager::readImage(&device, box);
    if (!fitted.isNull() && (fitted.width() > box.width() || fitted.height() > box.height()))
        __builtin_trap();
    return 0;
}
