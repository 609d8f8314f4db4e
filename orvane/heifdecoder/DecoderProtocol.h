#pragma once

#include <cstddef>
#include <cstdint>

// What the program and the decoder process say to each other. The program sends one Request per
// picture over the socket it started the process with, together with three descriptors (its
// input, the memory for its pixels, the pipe for its answer). The process forks a child for it;
// the child writes at most one Picture or Failure record to the pipe (and a Dying record if it
// is killed by a fault), and the process adds an Ended record once the child is gone. The pipe
// reaches its end after that: the child no longer exists, its pixels are final.
namespace DecoderProtocol {

constexpr uint32_t version = 1;

// How the pixels are laid out: 8 bits a channel, in this order.
enum class PixelFormat : uint32_t {
    Rgb888 = 1,
    Rgba8888 = 2,
    Rgba8888Premultiplied = 3, // what a scaled picture with alpha comes as
};

// Rows are this many bytes apart for `width` pixels of `channels` bytes: a multiple of 4, as
// QImage wants of memory it is handed.
constexpr size_t strideFor(int width, int channels)
{
    return (size_t(width) * size_t(channels) + 3) & ~size_t(3);
}

// The pixel memory a picture of that size needs in any of the formats.
constexpr uint64_t pixelBytesFor(int width, int height)
{
    return width > 0 && height > 0 ? uint64_t(strideFor(width, 4)) * uint64_t(height) : 0;
}

// The descriptors sent with a request, in this order.
enum Descriptor : int { Input = 0, Pixels = 1, Report = 2, DescriptorCount = 3 };

struct Request
{
    uint32_t version = DecoderProtocol::version;
    int32_t width = 0;  // the size to hand back; both 0: the size it decodes to
    int32_t height = 0;
    int32_t threads = 1;
    uint64_t inputBytes = 0;    // of the input, a sealed memfd
    uint64_t pixelBytes = 0;    // of the pixel memfd, sealed against shrinking and growing
    uint64_t memoryCeiling = 0; // address space the child may add to what the process maps
    uint32_t cpuSeconds = 0;
    uint32_t deadlineMs = 0;
};

enum class RecordKind : uint32_t {
    Picture = 1, // width, height, stride, format: the pixels are in the pixel memfd
    Failure = 2, // the text says why
    Dying = 3,   // value: the signal that ends the child
    Ended = 4,   // value: the child's wait status (from the process, not the child)
};

struct Record
{
    RecordKind kind = RecordKind::Failure;
    uint32_t allocationRefused = 0; // the child was refused memory: it met its ceiling
    int32_t width = 0;
    int32_t height = 0;
    uint64_t stride = 0;
    uint32_t format = 0; // a PixelFormat
    int32_t value = 0;
    uint32_t textBytes = 0; // that many bytes of UTF-8 text follow
};

constexpr uint32_t maxTextBytes = 512;
// Everything a child and the process can write for one picture.
constexpr uint32_t maxReportBytes = 3 * sizeof(Record) + maxTextBytes;

} // namespace DecoderProtocol
