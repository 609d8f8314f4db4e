/*
 * Tests two ImageX functions. makeBitmapContext truncates fractional sizes toward zero and refuses
 * sizes that are not positive or not finite. overlayImage paints a band over the top-left of a
 * base picture at the band's own pixel size. The result keeps the base's size, device pixel ratios
 * are ignored, and a null image on either side gives no result.
 */
#include "ImageX.h"
#include "QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Builds an ARGB32 image of w by h pixels filled with one colour, so each test can tell the band's
// pixels from the base's by colour alone.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}
} // namespace

TEST(ImageX, MakeBitmapContextTruncatesAndRefusesBadSizes)
{
    const std::optional<QImage> ok = ImageX::makeBitmapContext(32.9, 21.3);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), QSize(32, 21));
    EXPECT_EQ(ok->format(), QImage::Format_ARGB32_Premultiplied);

    // Zero, negative, NaN and infinite sides each give no context, and the streamed text names the
    // size that failed.
    const double bad[][2] = {{0, 10}, {10, 0}, {-5, 10}, {std::nan(""), 10}, {10, std::numeric_limits<double>::infinity()}};
    for (const auto &s : bad)
        EXPECT_FALSE(ImageX::makeBitmapContext(s[0], s[1])) << s[0] << "x" << s[1];
}

TEST(ImageX, OverlayCoversTheTopBandAtItsOwnSize)
{
    const struct { QSize overlay; } cases[] = {{QSize(1512, 37)}, {QSize(600, 37)}};
    for (const auto &c : cases) {
        const std::optional<QImage> out = ImageX::overlayImage(solid(1512, 982, Qt::white), solid(c.overlay.width(), c.overlay.height(), Qt::black));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), QSize(1512, 982));
        const int w = c.overlay.width();
        EXPECT_EQ(out->pixelColor(0, 0), QColor(Qt::black));
        // Row 36 of the band is black and row 37 is white, so the band is drawn 37 pixels high and
        // not stretched to the base.
        EXPECT_EQ(out->pixelColor(w - 1, 36), QColor(Qt::black));
        EXPECT_EQ(out->pixelColor(0, 37), QColor(Qt::white));
        // Only the 600-pixel band leaves base pixels to its right, so at x = 600 the base's white
        // shows.
        if (w < 1512) {
            EXPECT_EQ(out->pixelColor(w, 0), QColor(Qt::white));
        }
    }
}

TEST(ImageX, OverlayIgnoresDevicePixelRatio)
{
    QImage base = solid(100, 50, Qt::white);
    base.setDevicePixelRatio(2);
    QImage band = solid(100, 10, Qt::black);
    band.setDevicePixelRatio(2);
    const std::optional<QImage> out = ImageX::overlayImage(base, band);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), QSize(100, 50));
    // With a ratio of 2 on both images, the band still ends after pixel row 9, so sizes are taken
    // in pixels.
    EXPECT_EQ(out->pixelColor(99, 9), QColor(Qt::black));
    EXPECT_EQ(out->pixelColor(99, 10), QColor(Qt::white));
}

TEST(ImageX, OverlayOfNullImageIsNone)
{
    EXPECT_FALSE(ImageX::overlayImage(QImage(), solid(1, 1, Qt::black)));
    EXPECT_FALSE(ImageX::overlayImage(solid(1, 1, Qt::black), QImage()));
}
