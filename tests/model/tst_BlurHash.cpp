/*
 * Checks that BlurHash::decode turns a hash string and a target size into an RGB QImage matching
 * known golden output, gives a flat colour for a one-component hash, truncates fractional sizes,
 * and returns an empty optional for malformed hashes or unusable sizes. rgbBytes strips scan-line
 * padding so pixel data can be compared byte for byte or digested with MD5.
 */
#include "BlurHash.h"
#include "QtPrinters.h"

#include <QCryptographicHash>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The image's RGB bytes without row padding.
QByteArray rgbBytes(const QImage &img)
{
    // Only width*3 bytes per row are copied because scan lines can carry padding: a 269-wide row
    // holds 807 pixel bytes, but its scan line is rounded up to 808.
    QByteArray out;
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width() * 3);
    return out;
}

const QString house = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj"); // 4 x 3 components
const QString flower = QStringLiteral("LGF5]+Yk^6#M@-5c,1J5@[or[Q6.");

} // namespace

// Golden values produced by the published reference decoder (the "blurhash" npm package, 2.0.5).
TEST(BlurHash, DecodesLikeTheReferenceDecoder)
{
    const std::optional<QImage> small = BlurHash::decode(house, 4, 3);
    ASSERT_TRUE(small);
    // The 4 x 3 output is 12 pixels of 3 bytes, giving 36 values in row order. Comparing them
    // exactly checks the rounding as well as the colours.
    const uchar expected[] = {135, 164, 177, 161, 173, 177, 181, 180, 171, 160, 172, 174,
                              124, 154, 169, 148, 148, 154, 164, 145, 134, 146, 152, 155,
                              124, 144, 154, 144, 134, 132, 163, 130, 104, 148, 140, 134};
    EXPECT_EQ(rgbBytes(*small), QByteArray(reinterpret_cast<const char *>(expected), sizeof expected));

    // Larger sizes are compared through an MD5 of the unpadded bytes instead of listing every
    // value. The width 269 also exercises rows that need padding.
    const struct { QString hash; int w, h; QByteArray md5; } cases[] = {
        {house, 32, 21, "da615fe1746958aa5973d4916a668345"},
        {flower, 32, 32, "655029c16d2c9d7e39aac297ba7c6af6"},
        {house, 269, 173, "4b2255846547a284ce81e75f8dfdd924"},
    };
    for (const auto &c : cases) {
        const std::optional<QImage> img = BlurHash::decode(c.hash, c.w, c.h);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->size(), QSize(c.w, c.h));
        EXPECT_EQ(QCryptographicHash::hash(rgbBytes(*img), QCryptographicHash::Md5).toHex(), c.md5)
            << c.hash.toStdString() << " " << c.w << "x" << c.h;
    }
}

TEST(BlurHash, OneComponentGivesTheUniformDcColour)
{
    // With one component there are no AC terms, so every pixel takes the DC colour, here pure red.
    const std::optional<QImage> img = BlurHash::decode(QStringLiteral("00TI:j"), 3, 2);
    ASSERT_TRUE(img);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img->pixelColor(x, y), QColor(255, 0, 0));
}

TEST(BlurHash, FractionalSizeIsTruncated)
{
    // Sizes are doubles, and 21.3 must become 21 rows rather than be rejected or rounded up.
    const std::optional<QImage> img = BlurHash::decode(house, 32, 21.3);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(32, 21));
}

TEST(BlurHash, BadInputGivesNone)
{
    // Each case breaks one rule. The hash must be at least 6 characters, and its length must match
    // the component count its flag declares. A zero, negative, NaN or infinite dimension each give
    // none rather than being truncated.
    const struct { QString hash; double w, h; } cases[] = {
        {QStringLiteral("00TI:"), 32, 32},              // shorter than 6
        {house.chopped(1), 32, 32},                     // length does not match 4 x 3
        {house + u'0', 32, 32},
        {QStringLiteral("10TI:j"), 32, 32},             // flag 1 wants two components
        {house, 0, 32},
        {house, 32, -1},
        {house, std::nan(""), 32},
        {house, 32, HUGE_VAL},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(BlurHash::decode(c.hash, c.w, c.h)) << c.hash.toStdString() << " " << c.w << "x" << c.h;
}
