#include "PixelScaler.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace PixelScaler {
namespace {

// Each output pixel's sources along one axis and their weights, which add up to exactly 65536.
struct Contributions
{
    std::vector<int> first;     // first source index of each output index
    std::vector<int> count;     // how many sources follow it
    std::vector<int> offset;    // where its weights start in `weights`
    std::vector<uint32_t> weights;
};

constexpr uint32_t unit = 65536;

// Output index `o` covers [o·from, (o+1)·from) and source `s` covers [s·to, (s+1)·to), both in
// units of 1/to of a source pixel, so that overlaps are whole numbers.
Contributions contributions(int from, int to)
{
    Contributions c;
    c.first.resize(size_t(to));
    c.count.resize(size_t(to));
    c.offset.resize(size_t(to));
    c.weights.reserve(size_t(to) * (size_t(from / to) + 2));
    for (int o = 0; o < to; ++o) {
        const int64_t begin = int64_t(o) * from;
        const int64_t end = begin + from;
        const int first = int(begin / to);
        const int last = int((end - 1) / to);
        c.first[size_t(o)] = first;
        c.count[size_t(o)] = last - first + 1;
        c.offset[size_t(o)] = int(c.weights.size());
        uint32_t total = 0;
        size_t largest = c.weights.size();
        for (int s = first; s <= last; ++s) {
            const int64_t overlap = std::min(end, int64_t(s + 1) * to) - std::max(begin, int64_t(s) * to);
            const uint32_t w = uint32_t((uint64_t(overlap) * unit + uint64_t(from) / 2) / uint64_t(from));
            if (c.weights.size() == largest || w > c.weights[largest])
                largest = c.weights.size();
            c.weights.push_back(w);
            total += w;
        }
        // Rounding left the sum a little off: the largest share takes the difference.
        c.weights[largest] += unit - total;
    }
    return c;
}

// One source row averaged along x, in 1/256ths of a channel value.
void scaleRow(const uint8_t *row, const Contributions &x, int channels, uint32_t *out)
{
    const size_t width = x.first.size();
    for (size_t o = 0; o < width; ++o) {
        const uint8_t *p = row + size_t(x.first[o]) * size_t(channels);
        const uint32_t *w = x.weights.data() + x.offset[o];
        const int n = x.count[o];
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < n; ++i, p += channels) {
            for (int ch = 0; ch < channels; ++ch)
                sum[ch] += w[i] * p[ch];
        }
        for (int ch = 0; ch < channels; ++ch)
            out[o * size_t(channels) + size_t(ch)] = (sum[ch] + 128) >> 8;
    }
}

void premultiply(const uint8_t *row, int width, uint8_t *out)
{
    for (int i = 0; i < width; ++i, row += 4, out += 4) {
        const uint32_t a = row[3];
        out[0] = uint8_t((row[0] * a + 127) / 255);
        out[1] = uint8_t((row[1] * a + 127) / 255);
        out[2] = uint8_t((row[2] * a + 127) / 255);
        out[3] = uint8_t(a);
    }
}

bool fits(const Pixels &p, int channels)
{
    return p.data && p.width > 0 && p.height > 0 && p.stride >= size_t(p.width) * size_t(channels);
}

} // namespace

void copyRows(const Pixels &from, const Pixels &to, int channels)
{
    const size_t bytes = size_t(std::min(from.width, to.width)) * size_t(channels);
    for (int y = 0; y < std::min(from.height, to.height); ++y)
        memcpy(to.data + size_t(y) * to.stride, from.data + size_t(y) * from.stride, bytes);
}

bool scale(const Pixels &from, const Pixels &to, int channels)
{
    if ((channels != 3 && channels != 4) || !fits(from, channels) || !fits(to, channels))
        return false;
    try {
        const Contributions x = contributions(from.width, to.width);
        const Contributions y = contributions(from.height, to.height);
        const size_t rowValues = size_t(to.width) * size_t(channels);
        std::vector<uint32_t> sum(rowValues);
        std::vector<uint8_t> premultiplied(channels == 4 ? size_t(from.width) * 4 : 0);
        int cachedRow = -1;
        std::vector<uint32_t> cached(rowValues);
        const auto sourceRow = [&](int sy) -> const uint32_t * {
            // Neighbouring output rows share the source row between them: made once.
            if (sy == cachedRow)
                return cached.data();
            const uint8_t *row = from.data + size_t(sy) * from.stride;
            if (channels == 4) {
                premultiply(row, from.width, premultiplied.data());
                row = premultiplied.data();
            }
            scaleRow(row, x, channels, cached.data());
            cachedRow = sy;
            return cached.data();
        };
        for (int oy = 0; oy < to.height; ++oy) {
            std::fill(sum.begin(), sum.end(), 0u);
            const uint32_t *w = y.weights.data() + y.offset[size_t(oy)];
            for (int i = 0; i < y.count[size_t(oy)]; ++i) {
                const uint32_t *row = sourceRow(y.first[size_t(oy)] + i);
                for (size_t v = 0; v < rowValues; ++v)
                    sum[v] += w[i] * row[v];
            }
            uint8_t *out = to.data + size_t(oy) * to.stride;
            for (size_t v = 0; v < rowValues; ++v)
                out[v] = uint8_t((sum[v] + (1u << 23)) >> 24);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace PixelScaler
