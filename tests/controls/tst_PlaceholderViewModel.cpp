/*
 * Tests PlaceholderViewModel without QML. Once the blur hash, colour and photo size are set,
 * kind() chooses BlurHashImage, FlatColor or ImportingText in that order of preference, and
 * image() holds a decoded picture only in the first case. The tests also check that the decode is
 * 32 pixels wide in the photo's proportion, clamped for extreme proportions, and how the colour
 * text is read.
 */
#include "BlurHash.h"
#include "PlaceholderViewModel.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {
const QString hash = QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj");
using Kind = PlaceholderViewModel::Kind;
} // namespace

TEST(PlaceholderViewModel, BlurHashThenColourThenText)
{
    // Traces: a good hash with width 0 falls back to the colour; a negative size with no colour
    // falls to the text; "zz" still gives FlatColor because the colour text is not validated
    // before it is chosen.
    const struct { const char *name; QString blurHash, color; double width, height; Kind kind; } cases[] = {
        {"hash and colour", hash, QStringLiteral("#ff8000"), 1600, 900, Kind::BlurHashImage},
        {"hash only", hash, {}, 1600, 900, Kind::BlurHashImage},
        {"colour only", {}, QStringLiteral("#ff8000"), 1600, 900, Kind::FlatColor},
        {"neither", {}, {}, 1600, 900, Kind::ImportingText},
        {"hash too short: colour", QStringLiteral("LEHV6"), QStringLiteral("#ff8000"), 1600, 900, Kind::FlatColor},
        {"hash length off: text", hash + u'x', {}, 1600, 900, Kind::ImportingText},
        {"no width: colour", hash, QStringLiteral("#ff8000"), 0, 900, Kind::FlatColor},
        {"no height: colour", hash, QStringLiteral("#ff8000"), 1600, 0, Kind::FlatColor},
        {"negative size: text", hash, {}, -1, -1, Kind::ImportingText},
        {"colour not checked", {}, QStringLiteral("zz"), 10, 10, Kind::FlatColor},
    };
    for (const auto &c : cases) {
        PlaceholderViewModel model;
        model.setBlurHash(c.blurHash);
        model.setColor(c.color);
        model.setPhotoWidth(c.width);
        model.setPhotoHeight(c.height);
        EXPECT_EQ(model.kind(), c.kind) << c.name;
        // image() is null in every case except BlurHashImage.
        EXPECT_EQ(model.image().isNull(), c.kind != Kind::BlurHashImage) << c.name;
    }
}

TEST(PlaceholderViewModel, DecodesThirtyTwoWideInThePhotosProportion)
{
    PlaceholderViewModel model;
    model.setBlurHash(hash);
    model.setPhotoWidth(1600);
    model.setPhotoHeight(900);
    // 1600 x 900 at 32 wide gives 32 * 900 / 1600 = 18 rows.
    EXPECT_EQ(model.image().size(), QSize(32, 18));
    // The model's picture is exactly what BlurHash::decode makes at the same size.
    EXPECT_EQ(model.image(), *BlurHash::decode(hash, 32, 18));
    model.setPhotoHeight(3200); // portrait
    // 32 * 3200 / 1600 = 64 rows.
    EXPECT_EQ(model.image().size(), QSize(32, 64));
}

// Whatever proportion the service claims, the placeholder decodes small (the view scales it).
TEST(PlaceholderViewModel, ExtremeProportionsDecodeSmall)
{
    // Height is capped at 128, four times the width, and never goes below 1. 1600 x 6400 lands
    // exactly on that cap, and 1e300 does not overflow into a bad size.
    const struct
    {
        double width, height;
        QSize size;
    } cases[] = {
        {1, 300000, {32, 128}},
        {1080, 1e300, {32, 128}},
        {300000, 1, {32, 1}},
        {1e300, 1, {32, 1}},
        {1600, 6400, {32, 128}},
        {1600, 3200, {32, 64}},
    };
    for (const auto &c : cases) {
        PlaceholderViewModel model;
        model.setBlurHash(hash);
        model.setPhotoWidth(c.width);
        model.setPhotoHeight(c.height);
        // Even extreme proportions still count as BlurHashImage; they are clamped, not refused.
        EXPECT_EQ(model.kind(), Kind::BlurHashImage) << c.width << "x" << c.height;
        EXPECT_EQ(model.image().size(), c.size) << c.width << "x" << c.height;
    }
}

TEST(PlaceholderViewModel, ColourIsTheSixDigitDrawingColour)
{
    PlaceholderViewModel model;
    model.setColor(QStringLiteral("#1F2e3d"));
    // Hex digits are read case-insensitively.
    EXPECT_EQ(model.fillColor(), QColor(0x1f, 0x2e, 0x3d));
    model.setColor(QStringLiteral("nonsense"));
    EXPECT_TRUE(model.fillColor().isValid()); // whatever the text makes, never a failure
}
