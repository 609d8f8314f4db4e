#pragma once

#include <cstddef>
#include <cstdint>

// Scales interleaved 8-bit pixels (RGB or RGBA) to another size by averaging the area each new
// pixel covers, as Qt's smooth scaling does for a reduction: every source pixel counts, so fine
// detail does not turn into moiré. RGBA is averaged premultiplied (a transparent pixel's colour
// must not bleed into its neighbours) and written premultiplied. No Qt: the decoder process
// scales before it hands pixels back, so a thumbnail never travels at full size.
namespace PixelScaler {

struct Pixels
{
    uint8_t *data = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0; // bytes from one row to the next
};

// Writes `from` scaled to the size of `to` (same channel count: 3 or 4). Returns false, touching
// nothing, when a size is empty or the rows do not fit their strides. Needs a few rows of memory
// of its own; false also when those cannot be had.
bool scale(const Pixels &from, const Pixels &to, int channels);

// Copies rows of `width` × `channels` bytes from one stride to another.
void copyRows(const Pixels &from, const Pixels &to, int channels);

} // namespace PixelScaler
