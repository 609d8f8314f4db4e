// A picture file decoded the way the program decodes every picture it reads.
//
// HEIF and AVIF: the program's first refusal in process (container, size limit, structure check),
// then the decoder process's own decode (HeifPictureDecoder, linked in) under the limits that
// process sets for the picture (HeifDecoderLimits) and in its sandbox (DecoderSandbox): a child
// of this process, as the decoder's child is, with its address-space ceiling as RLIMIT_AS on top
// of what it inherits and the same number of decoding threads. There a refused allocation may
// end the decode any way (libheif lets a std::bad_alloc of a decoding thread end the process):
// that is the ceiling doing its work. A child that dies without having been refused memory is a
// finding, and so is one that hands back another size than it was asked for, and one whose
// decode made a call the sandbox refuses. What decoded in the child is decoded again in
// this process, where the fuzzer sees its coverage and AddressSanitizer its memory.
//
// Other formats: ImageFileManager::readImage fitted into a thumbnail's box.
#include "FuzzInput.h"

#include "AddressSpace.h"
#include "DecoderSandbox.h"
#include "FittedSize.h"
#include "HeifCodec.h"
#include "HeifDecodeCheck.h"
#include "HeifDecoderLimits.h"
#include "HeifPictureDecoder.h"
#include "ImageFileManager.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Pictures within the program's limit can still take a gigabyte to decode; the run decodes only
// small ones, so that it finds faults rather than spends its time in large honest decodes.
// Every input is still checked, and a small declared size says nothing of what is decoded.
constexpr qint64 decodedHere = 1024 * 1024;
// The box the decode is scaled into, as a card's thumbnail is.
const QSize box(64, 64);

// How the child ended (its exit status); anything else is a fault.
enum ChildEnd { Decoded = 10, Failed = 11, Refused = 12, CallRefused = 13 };

// Set by operator new below when memory is refused; read by the child when it ends.
std::atomic<bool> refused{false};

qint64 pixels(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

struct Asked
{
    QSize target;
    HeifDecoderLimits limits;
};

HeifPictureDecoder::Outcome decode(const QByteArray &bytes, const Asked &asked, std::vector<uint8_t> &room)
{
    return HeifPictureDecoder::decode(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()),
                                      asked.target.width(), asked.target.height(), asked.limits.threads, room.data(),
                                      room.size());
}

bool handsBackWhatWasAsked(const HeifPictureDecoder::Outcome &outcome, const Asked &asked, const std::vector<uint8_t> &room)
{
    return !outcome.ok
           || (outcome.picture.width == asked.target.width() && outcome.picture.height == asked.target.height()
               && outcome.picture.stride * size_t(outcome.picture.height) <= room.size());
}

// The decode in a child under the decoder's limits: true when it decoded what was asked.
bool decodesWithinLimits(const QByteArray &bytes, const Asked &asked)
{
    std::vector<uint8_t> room(size_t(DecoderProtocol::pixelBytesFor(asked.target.width(), asked.target.height())));
    const pid_t child = fork();
    if (child == 0) {
        const rlim_t ceiling = mappedAddressSpace() + rlim_t(asked.limits.memoryCeiling);
        const rlimit limit{ceiling, ceiling};
        setrlimit(RLIMIT_AS, &limit);
        std::set_terminate([] { _exit(refused ? Refused : 1); });
        if (!DecoderSandbox::enter())
            _exit(3);
        const HeifPictureDecoder::Outcome outcome = decode(bytes, asked, room);
        if (const int call = DecoderSandbox::takeRefusedCall(); call >= 0) {
            const std::string why = DecoderSandbox::describeRefusal(call) + "\n";
            write(STDERR_FILENO, why.data(), why.size());
            _exit(CallRefused);
        }
        if (!handsBackWhatWasAsked(outcome, asked, room))
            _exit(2);
        _exit(outcome.ok ? Decoded : refused || outcome.outOfMemory ? Refused : Failed);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0) {
    }
    const int end = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (end != Decoded && end != Failed && end != Refused)
        __builtin_trap(); // died, or handed back another size: the input is kept
    return end == Decoded;
}

void decodeHeif(const QByteArray &bytes)
{
    const Result<QSize> checked = HeifDecodeCheck::check(bytes);
    const std::optional<QSize> shown = HeifCodec::sizeOfData(bytes);
    if (!checked || !shown || pixels(*checked) > decodedHere)
        return;
    // As the program asks: the displayed size fitted into the box, and the limits of the coded
    // size (the larger of the declared and the displayed one).
    const QSize target = fittedSize(*shown, box);
    const Asked asked{target, HeifDecoderLimits::forPicture(qMax(pixels(*checked), pixels(*shown)), bytes.size(),
                                                            qint64(DecoderProtocol::pixelBytesFor(target.width(), target.height())))};
    if (!decodesWithinLimits(bytes, asked))
        return;
    std::vector<uint8_t> room(size_t(DecoderProtocol::pixelBytesFor(asked.target.width(), asked.target.height())));
    if (!handsBackWhatWasAsked(decode(bytes, asked, room), asked, room))
        __builtin_trap();
}

void *allocated(std::size_t size, std::size_t alignment = 0)
{
    if (size == 0)
        size = 1;
    void *p = alignment > alignof(std::max_align_t)
                  ? aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : malloc(size);
    if (!p)
        refused = true;
    return p;
}
} // namespace

// A refused allocation comes back as none, as it does under the decoder's RLIMIT_AS: from malloc
// and its kin (AddressSanitizer's), and as std::bad_alloc from operator new. (AddressSanitizer's
// own operator new ends the process at the first refusal: these stand in for it, on its malloc,
// so that its heap checks stay.)
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

void *operator new(std::size_t size)
{
    if (void *p = allocated(size))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocated(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocated(size);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    if (void *p = allocated(size, std::size_t(alignment)))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocated(size, std::size_t(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocated(size, std::size_t(alignment));
}
void operator delete(void *p) noexcept
{
    free(p);
}
void operator delete[](void *p) noexcept
{
    free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    free(p);
}
void operator delete(void *p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void *p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void *p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    free(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    free(p);
}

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
