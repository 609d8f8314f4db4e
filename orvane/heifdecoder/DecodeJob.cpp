#include "DecodeJob.h"

#include "AllocationWatch.h"
#include "DecoderRecord.h"
#include "HeifPictureDecoder.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <sys/stat.h>

namespace DecodeJob {
namespace {

void fail(int report, const std::string &why, bool outOfMemory = false)
{
    DecoderProtocol::Record record;
    record.kind = DecoderProtocol::RecordKind::Failure;
    record.allocationRefused = outOfMemory || AllocationWatch::refused() ? 1 : 0;
    DecoderRecord::write(report, record, why.data(), why.size());
}

void *map(int fd, uint64_t bytes, int protection)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || uint64_t(info.st_size) < bytes)
        return MAP_FAILED;
    void *p = mmap(nullptr, size_t(bytes), protection, protection & PROT_WRITE ? MAP_SHARED : MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED && errno == ENOMEM)
        AllocationWatch::noteRefused();
    return p;
}

} // namespace

void run(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount])
{
    const int report = descriptors[DecoderProtocol::Report];
    if (!request.inputBytes || !request.pixelBytes)
        return fail(report, "nothing to decode");
    const void *input = map(descriptors[DecoderProtocol::Input], request.inputBytes, PROT_READ);
    void *pixels = map(descriptors[DecoderProtocol::Pixels], request.pixelBytes, PROT_READ | PROT_WRITE);
    if (input == MAP_FAILED || pixels == MAP_FAILED)
        return fail(report, "the picture's memory cannot be mapped");
    const HeifPictureDecoder::Outcome outcome =
        HeifPictureDecoder::decode(static_cast<const uint8_t *>(input), size_t(request.inputBytes), request.width,
                                   request.height, request.threads, static_cast<uint8_t *>(pixels), size_t(request.pixelBytes));
    if (!outcome.ok)
        return fail(report, outcome.error, outcome.outOfMemory);
    DecoderProtocol::Record record;
    record.kind = DecoderProtocol::RecordKind::Picture;
    record.width = outcome.picture.width;
    record.height = outcome.picture.height;
    record.stride = outcome.picture.stride;
    record.format = uint32_t(outcome.picture.format);
    DecoderRecord::write(report, record);
}

} // namespace DecodeJob
