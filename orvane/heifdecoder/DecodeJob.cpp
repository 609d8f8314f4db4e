/*
 * Runs one picture in the decoder process: maps the input memfd read-only and the pixel memfd
 * writable, hands both to HeifPictureDecoder, and turns its outcome into a Picture or Failure
 * answer. Mapping owns each mapping for the length of the call, so both are unmapped on every
 * return path.
 */
#include "DecodeJob.h"

#include "AllocationWatch.h"
#include "HeifPictureDecoder.h"

#include <cerrno>

#include <sys/mman.h>
#include <sys/stat.h>

namespace DecodeJob {
namespace {

DecoderWorker::Answer failed(std::string why, bool outOfMemory = false)
{
    DecoderWorker::Answer answer;
    answer.record.kind = DecoderProtocol::RecordKind::Failure;
    // A decode that fails after any allocation was refused earlier in the process is reported as
    // out of memory too, even when the decoder named another cause.
    answer.record.allocationRefused = outOfMemory || AllocationWatch::refused() ? 1 : 0;
    answer.text = std::move(why);
    return answer;
}

// A mapping of the first `bytes` of a memfd, gone with this object. Its pages are mapped in one
// go: a page fault apiece costs more than the decode's own work on many machines.
class Mapping
{
public:
    Mapping(int fd, uint64_t bytes, bool writable)
        : m_length(size_t(bytes))
    {
        struct stat info;
        // A memfd shorter than the promised bytes, or zero bytes, leaves the address null; run
        // reports that as a failure instead of touching pages past the file's end.
        if (fstat(fd, &info) != 0 || uint64_t(info.st_size) < bytes || !bytes)
            return;
        void *address = mmap(nullptr, m_length, writable ? PROT_READ | PROT_WRITE : PROT_READ,
                             (writable ? MAP_SHARED : MAP_PRIVATE) | MAP_POPULATE, fd, 0);
        if (address == MAP_FAILED) {
            // Under the address-space ceiling, mmap fails with ENOMEM, which counts as a refusal
            // just like a failed malloc.
            if (errno == ENOMEM)
                AllocationWatch::noteRefused();
            return;
        }
        m_address = static_cast<uint8_t *>(address);
        // Shared pages are mapped for reading by MAP_POPULATE; writing would fault each once more.
        if (writable)
            madvise(m_address, m_length, MADV_POPULATE_WRITE);
    }
    ~Mapping()
    {
        if (m_address)
            munmap(m_address, m_length);
    }
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;

    uint8_t *address() const { return m_address; }
    size_t length() const { return m_length; }

private:
    uint8_t *m_address = nullptr;
    size_t m_length = 0;
};

} // namespace

DecoderWorker::Answer run(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    const Mapping input(descriptors[DecoderProtocol::Input], request.inputBytes, false);
    const Mapping pixels(descriptors[DecoderProtocol::Pixels], request.pixelBytes, true);
    if (!input.address() || !pixels.address())
        return failed("the picture's memory cannot be mapped");
    const HeifPictureDecoder::Outcome outcome =
        HeifPictureDecoder::decode(input.address(), input.length(), request.width, request.height, request.threads,
                                   pixels.address(), pixels.length());
    if (!outcome.ok)
        return failed(outcome.error, outcome.outOfMemory);
    DecoderWorker::Answer answer;
    answer.record.kind = DecoderProtocol::RecordKind::Picture;
    answer.record.width = outcome.picture.width;
    answer.record.height = outcome.picture.height;
    answer.record.stride = outcome.picture.stride;
    answer.record.format = uint32_t(outcome.picture.format);
    return answer;
}

} // namespace DecodeJob
