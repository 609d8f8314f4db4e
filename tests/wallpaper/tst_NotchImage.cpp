/*
 * Tests NotchImage's pixel size and top-band height for a screen, its `compose` step that fits a
 * picture to a target size and blackens the top band, and its `write` step that reads a file and
 * writes the variant. `screen` builds a ScreenInfo from a frame, a visible frame and a backing
 * scale. `halves` paints the left half red and the right half blue, so colours sampled at the
 * edges show how a picture was scaled and cropped.
 */
#include "QtPrinters.h"

#include "FakeScreenSource.h"
#include "NotchImage.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Frame and visible frame are in points; the backing scale turns them into pixels.
ScreenInfo screen(QRectF frame, QRectF visible, qreal scale)
{
    ScreenInfo s;
    s.id = QStringLiteral("test");
    s.frame = frame;
    s.visibleFrame = visible;
    s.backingScale = scale;
    return s;
}

// The red part is `width / 2` columns, rounded down, so with an odd width the middle column is
// blue.
QImage halves(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}
} // namespace

// Pixels are the frame times the scale: 1512x982 at 2 gives 3024x1964. In the fractional case the
// bar is 800 - 773 = 27 points, and 27 * 1.5 = 40.5 is rounded up to 41 so the whole bar is
// covered.
TEST(NotchImage, BandIsAsHighAsTheTopPanel)
{
    const struct
    {
        const char *label;
        ScreenInfo screen;
        QSize pixels;
        int band;
    } cases[] = {
        {"built-in panel, 37-point bar", FakeScreenSource::builtIn(), {3024, 1964}, 74},
        {"menu bar and dock", screen({0, 0, 1512, 982}, {0, 60, 1512, 885}, 2), {3024, 1964}, 74},
        {"below the main screen, scale 1", screen({0, -1080, 1920, 1080}, {0, -1080, 1920, 1056}, 1), {1920, 1080}, 24},
        {"visible frame reaches the top: 25 points", FakeScreenSource::external(), {3840, 2160}, 50},
        {"panel at the bottom only: 25 points", screen({0, 0, 1280, 800}, {0, 30, 1280, 770}, 1), {1280, 800}, 25},
        {"fractional scale covers the whole bar", screen({0, 0, 1280, 800}, {0, 0, 1280, 773}, 1.5), {1920, 1200}, 41},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NotchImage::pixelSize(c.screen), c.pixels) << c.label;
        EXPECT_EQ(NotchImage::bandHeight(c.screen), c.band) << c.label;
    }
}

// Whatever the picture's shape, the variant has exactly the screen's pixels, its top rows are
// black, and below them the picture reaches every edge (centre-cropped, not letterboxed).
TEST(NotchImage, VariantCoversTheScreenUnderTheBand)
{
    const struct
    {
        QSize picture, target;
        int band;
    } cases[] = {
        {{4000, 3000}, {3024, 1964}, 74},
        {{3000, 4000}, {3024, 1964}, 74},
        {{5120, 2880}, {3024, 1964}, 74},
        {{3000, 1948}, {3024, 1964}, 74},  // scaled 1963.999... high: a plain floor falls a row short
        {{587, 391}, {3024, 1964}, 74},    // scaled 3023.999... wide: a plain floor falls a column short
        {{3024, 1964}, {3024, 1964}, 74},  // already the screen's size
        {{1000, 700}, {3840, 2160}, 50},   // enlarged
        {{2880, 1800}, {2880, 1800}, 5000}, // a band taller than the screen stays inside it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " -> "
                                        << c.target.width() << "x" << c.target.height());
        const QImage variant = NotchImage::compose(halves(c.picture), c.target, c.band);
        ASSERT_EQ(variant.size(), c.target);
        // The expected band is clipped to the target height, so the 5000 case checks the screen's
        // last row.
        const int band = std::min(c.band, c.target.height());
        const int w = c.target.width(), h = c.target.height();
        for (int x : {0, w / 3, w - 1})
            EXPECT_EQ(variant.pixel(x, band - 1), qRgb(0, 0, 0)) << "band at x " << x;
        // When the band fills the screen no picture rows remain to check.
        if (band == h)
            continue;
        // The first row under the band and the bottom row. Red at column 0 and blue at w - 1 show
        // the picture reaches both edges; w/4 and 3w/4 show the halves stay centred.
        for (int y : {band, h - 1}) {
            EXPECT_EQ(variant.pixel(0, y), qRgb(255, 0, 0)) << "left edge at y " << y;
            EXPECT_EQ(variant.pixel(w / 4, y), qRgb(255, 0, 0)) << "y " << y;
            EXPECT_EQ(variant.pixel(3 * w / 4, y), qRgb(0, 0, 255)) << "y " << y;
            EXPECT_EQ(variant.pixel(w - 1, y), qRgb(0, 0, 255)) << "right edge at y " << y;
        }
    }
}

TEST(NotchImage, APictureOfTheScreensSizeIsNotResampled)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    // Each pixel gets its own colour (x*6 up to 234, y*8 up to 232), so any resampling or shift
    // would change some pixel.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 77));
    const QImage variant = NotchImage::compose(picture, {40, 30}, 4);
    // Only rows from 4 down are compared, because the top 4 rows are the black band.
    EXPECT_EQ(variant.copy(0, 4, 40, 26), picture.copy(0, 4, 40, 26));
}

// Covers three failures: a missing source, a .jpg holding text, and a good picture whose
// destination folder does not exist. Each must give an error with text and leave no destination
// file.
TEST(NotchImage, UnreadablePicturesAndMissingFoldersMakeNoVariant)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closed so the bytes are on disk before `write` reads the file.
    text.close();
    const QString good = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(halves({64, 48}).save(good));
    const struct
    {
        QString source, destination;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.jpg")), dir.filePath(QStringLiteral("out.heic"))},
        {text.fileName(), dir.filePath(QStringLiteral("out.heic"))},
        {good, dir.filePath(QStringLiteral("no-such-folder/out.heic"))},
    };
    for (const auto &c : cases) {
        const Result<void> written = NotchImage::write(c.source, FakeScreenSource::builtIn(), c.destination);
        EXPECT_FALSE(written.ok()) << c.source.toStdString();
        EXPECT_FALSE(written.error().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(c.destination));
    }
}
