#pragma once

#include "DecoderProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes the primary picture of a HEIF or AVIF file with libheif and writes it, turned and
// cropped as the file says and scaled to the size asked for, into memory the caller provides.
// No Qt: this is what the decoder process runs for each picture (and what a benchmark or a fuzz
// target can run in process).
namespace HeifPictureDecoder {

using DecoderProtocol::PixelFormat;

struct Picture
{
    int width = 0;
    int height = 0;
    size_t stride = 0; // bytes from one row to the next
    PixelFormat format = PixelFormat::Rgb888;
};

struct Outcome
{
    bool ok = false;
    Picture picture;
    std::string error;       // why not, when not ok
    bool outOfMemory = false; // libheif or the scaler was refused memory
};

// Loads libheif's decoders. Called once before the first decode (decode() calls it too); the
// decoder process calls it before it starts taking pictures, so that each picture's process
// finds it done.
void prepare();

// Decodes `size` bytes at `bytes`, scaled to `width` × `height` (both 0: the size it decodes
// to), into the `room` bytes at `out`, with at most `threads` decoding threads.
Outcome decode(const uint8_t *bytes, size_t size, int width, int height, int threads, uint8_t *out, size_t room);

} // namespace HeifPictureDecoder
