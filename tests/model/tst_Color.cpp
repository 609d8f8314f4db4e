/*
 * Tests the colour parsing helpers. fromHex reads 3-, 6- or 8-digit forms into a QColor.
 * fromRgbHex takes the low 24 bits of a scanned number and adds a given alpha. scanHex is the
 * scanner beneath them, which stops at the first non-hex character and saturates on overflow.
 */
#include "Color.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

// Makes gtest print a failing colour as #AARRGGBB text.
inline void PrintTo(const QColor &c, std::ostream *os) { *os << c.name(QColor::HexArgb).toStdString(); }

TEST(Color, FromHexReadsThreeSixAndEightDigits)
{
    // Eight digits read as AARRGGBB, so 80FF0000 is red at alpha 128. In #12g456 the scan yields
    // 0x12, which lands in the blue byte as it would for 0x000012.
    const struct { QString text; QColor colour; } cases[] = {
        {QStringLiteral("#222222"), QColor(0x22, 0x22, 0x22)},
        {QStringLiteral("fff"), QColor(255, 255, 255)},
        {QStringLiteral("#f80"), QColor(0xff, 0x88, 0x00)},
        {QStringLiteral("80FF0000"), QColor(255, 0, 0, 128)},
        {QStringLiteral("  #FF0000\n"), QColor(255, 0, 0)},
        {QStringLiteral("#12345"), QColor(0, 0, 0)},          // five digits: opaque black
        {QString(), QColor(0, 0, 0)},
        {QStringLiteral("#zzzzzz"), QColor(0, 0, 0)},         // six characters, no digits: 0
        {QStringLiteral("#12g456"), QColor(0, 0, 0x12)},      // the scan stops at "g"
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color::fromHex(c.text), c.colour) << c.text.toStdString();
}

TEST(Color, FromRgbHexIgnoresCaseAndHashAndUsesTheLowest24Bits)
{
    // Only the low 24 bits count. #FFF scans to 0xFFF, giving red 0, green 0x0F and blue 0xFF,
    // while #AABBCCDDEE keeps CCDDEE.
    const struct { QString text; double alpha; QColor colour; } cases[] = {
        {QStringLiteral("#ff8000"), 1, QColor::fromRgbF(1, 128 / 255.f, 0, 1)},
        {QStringLiteral("FF8000"), 1, QColor::fromRgbF(1, 128 / 255.f, 0, 1)},
        {QStringLiteral(" #1f1f1f\n"), 0.5, QColor::fromRgbF(0x1f / 255.f, 0x1f / 255.f, 0x1f / 255.f, 0.5)},
        {QStringLiteral("#FFF"), 1, QColor::fromRgbF(0, 0x0f / 255.f, 1, 1)},
        {QStringLiteral("#AABBCCDDEE"), 1, QColor::fromRgbF(0xcc / 255.f, 0xdd / 255.f, 0xee / 255.f, 1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color::fromRgbHex(c.text, c.alpha), c.colour) << c.text.toStdString();
}

TEST(Color, ScanHexStopsAtTheFirstNonDigitAndSaturates)
{
    // A leading 0x is accepted and leading spaces are skipped. Seventeen hex digits exceed 64
    // bits, so the result clamps to all ones.
    const struct { QString text; quint64 value; } cases[] = {
        {QStringLiteral("ff"), 0xff},
        {QStringLiteral("0x1A"), 0x1a},
        {QStringLiteral("  7q9"), 7},
        {QStringLiteral("q"), 0},
        {QStringLiteral("1ffffffffffffffff"), ~quint64(0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color::scanHex(c.text), c.value) << c.text.toStdString();
}
