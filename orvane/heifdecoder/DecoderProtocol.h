#pragma once

#include <cstddef>
#include <cstdint>

// What the program says to the fork server it starts (orvane-heif-decoder, its socket descriptor
// 3), and to each decoder process forked from it (its socket descriptor 3 too); SOCK_SEQPACKET
// sockets, one message each.
//
// The program asks the fork server for a decoder with a Fork message carrying one descriptor, the
// decoder's socket; the server forks a decoder process on it, a child of the program's, and
// answers with a Forked message. It reads nothing else.
//
// The decoder says Ready once it is set up (its sandbox entered). The program then sends it one
// Request, its one picture, with two descriptors (its input and the memory for its pixels); the
// process answers with one Picture or Failure record, which carries the request's number, and
// ends. A process killed by a fault first sends a Dying record. The program sets the process's
// limits from outside before the request (prlimit), and ends it at the picture's deadline.
namespace DecoderProtocol {

constexpr uint32_t version = 5;

struct Fork
{
    uint32_t version = DecoderProtocol::version;
    uint32_t sequence = 0; // which its answer carries back
};

struct Forked
{
    uint32_t sequence = 0;
    int32_t pid = 0;   // of the decoder process; 0: none was made
    int32_t error = 0; // why not (an errno)
};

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
enum Descriptor : int { Input = 0, Pixels = 1, DescriptorCount = 2 };

struct Request
{
    uint32_t version = DecoderProtocol::version;
    int32_t width = 0;  // the size to hand back; both 0: the size it decodes to
    int32_t height = 0;
    int32_t threads = 1;
    uint64_t inputBytes = 0; // of the input, a sealed memfd
    uint64_t pixelBytes = 0; // of the pixel memfd, sealed against shrinking and growing (and
                             // against writing once answered: the process maps it no longer then)
    uint32_t sequence = 0;   // the request's number, which its answer carries back
};

enum class RecordKind : uint32_t {
    Picture = 1, // width, height, stride, format: the pixels are in the pixel memfd
    Failure = 2, // the text says why
    Dying = 3,   // value: the signal that ends the process
    Ready = 4,   // set up: the program may limit it and send pictures
};

struct Record
{
    RecordKind kind = RecordKind::Failure;
    uint32_t allocationRefused = 0; // the process was refused memory: it met its ceiling
    uint32_t retiring = 0;          // the process ends after this answer
    int32_t width = 0;
    int32_t height = 0;
    uint64_t stride = 0;
    uint32_t format = 0; // a PixelFormat
    int32_t value = 0;
    uint32_t textBytes = 0; // that many bytes of UTF-8 text follow
    uint32_t sequence = 0;  // of the request it answers (0: none yet)
};

// A decoder forked ahead of its picture ends after this long without one; the program ends it
// then by its own clock too, and the fork server once it was asked for no decoder that long.
constexpr int idleMs = 5'000;

constexpr uint32_t maxTextBytes = 512;
constexpr size_t maxMessageBytes = sizeof(Record) + maxTextBytes;

} // namespace DecoderProtocol
