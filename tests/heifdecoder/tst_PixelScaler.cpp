// test-options: libs=orvane_heif_decoder_core
#include "PixelScaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Buffer
{
    Buffer(int width, int height, int channels)
        : bytes(size_t(width) * size_t(height) * size_t(channels))
        , pixels{bytes.data(), width, height, size_t(width) * size_t(channels)}
    {
    }
    std::vector<uint8_t> bytes;
    PixelScaler::Pixels pixels;
    uint8_t at(int x, int y, int channel, int channels) const
    {
        return bytes[size_t(y) * pixels.stride + size_t(x) * size_t(channels) + size_t(channel)];
    }
};

} // namespace

// Every output pixel's weights add up to the whole: a picture of one colour keeps exactly that
// colour at any ratio, down or up, on both axes.
TEST(PixelScaler, OneColourStaysThatColourAtAnyRatio)
{
    const struct
    {
        int fromWidth, fromHeight, toWidth, toHeight;
    } sizes[] = {{7, 5, 3, 2}, {100, 75, 33, 25}, {1000, 3, 1, 1}, {3, 7, 7, 3}, {640, 480, 639, 479}, {5, 5, 1, 5}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.fromWidth << "x" << s.fromHeight << " to " << s.toWidth << "x" << s.toHeight);
        Buffer from(s.fromWidth, s.fromHeight, 3);
        for (size_t i = 0; i < from.bytes.size(); i += 3) {
            from.bytes[i] = 255;
            from.bytes[i + 1] = 17;
            from.bytes[i + 2] = 0;
        }
        Buffer to(s.toWidth, s.toHeight, 3);
        ASSERT_TRUE(PixelScaler::scale(from.pixels, to.pixels, 3));
        for (int y = 0; y < s.toHeight; ++y) {
            for (int x = 0; x < s.toWidth; ++x) {
                ASSERT_EQ(to.at(x, y, 0, 3), 255);
                ASSERT_EQ(to.at(x, y, 1, 3), 17);
                ASSERT_EQ(to.at(x, y, 2, 3), 0);
            }
        }
    }
}

// Each output pixel is the average of the area it covers, parts of pixels included: fine detail
// averages out instead of aliasing.
TEST(PixelScaler, AveragesTheAreaEachPixelCovers)
{
    Buffer row(3, 1, 3);
    const uint8_t values[] = {0, 90, 180};
    for (int x = 0; x < 3; ++x)
        row.bytes[size_t(x) * 3] = values[x];
    Buffer two(2, 1, 3);
    ASSERT_TRUE(PixelScaler::scale(row.pixels, two.pixels, 3));
    EXPECT_EQ(two.at(0, 0, 0, 3), 30); // (0 + 90 / 2) / 1.5
    EXPECT_EQ(two.at(1, 0, 0, 3), 150); // (90 / 2 + 180) / 1.5

    Buffer checkers(64, 64, 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                checkers.bytes[size_t(y) * checkers.pixels.stride + size_t(x) * 3 + size_t(c)] = (x + y) % 2 ? 255 : 0;
    Buffer small(5, 5, 3);
    ASSERT_TRUE(PixelScaler::scale(checkers.pixels, small.pixels, 3));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_NEAR(small.at(x, y, 0, 3), 128, 8) << x << "," << y;
}

// With alpha, colours are averaged by how much of them shows: a transparent neighbour's colour
// does not bleed into the result, which comes premultiplied.
TEST(PixelScaler, TransparentPixelsLendNoColour)
{
    Buffer from(2, 1, 4);
    const uint8_t pixels[] = {255, 0, 0, 0, /* transparent red */ 0, 0, 255, 255 /* blue */};
    std::copy(std::begin(pixels), std::end(pixels), from.bytes.begin());
    Buffer to(1, 1, 4);
    ASSERT_TRUE(PixelScaler::scale(from.pixels, to.pixels, 4));
    EXPECT_EQ(to.at(0, 0, 0, 4), 0);
    EXPECT_EQ(to.at(0, 0, 2, 4), 128);
    EXPECT_EQ(to.at(0, 0, 3, 4), 128);
}

// Sizes and strides that do not fit are refused, and nothing is written.
TEST(PixelScaler, RefusesWhatDoesNotFit)
{
    Buffer from(4, 4, 3);
    Buffer to(2, 2, 3);
    PixelScaler::Pixels narrow = to.pixels;
    narrow.stride = 5; // less than 2 pixels of 3 bytes
    PixelScaler::Pixels empty = to.pixels;
    empty.width = 0;
    EXPECT_FALSE(PixelScaler::scale(from.pixels, narrow, 3));
    EXPECT_FALSE(PixelScaler::scale(from.pixels, empty, 3));
    EXPECT_FALSE(PixelScaler::scale(from.pixels, to.pixels, 2));
    EXPECT_EQ(to.bytes, std::vector<uint8_t>(to.bytes.size(), 0));
}
