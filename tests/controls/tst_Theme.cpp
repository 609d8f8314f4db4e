/*
 * Checks that Theme::font splits a name like "Lexend-SemiBold" at its last hyphen into a family
 * and a weight, sets the pixel size given, and treats a missing suffix or an empty name as Normal.
 * Also checks that Theme::loadFonts registers the shipped Lexend family and that an unknown family
 * resolves to the system's default sans-serif.
 */
#include "QtPrinters.h"
#include "Theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

TEST(Theme, FontNamesGiveFamilyWeightAndSize)
{
    // "Some-Font-Bold" shows that only the last hyphen splits off the weight; "Lexend" with no
    // suffix means Normal.
    const struct { const char *name; QString family; QFont::Weight weight; } cases[] = {
        {"Lexend-Regular", QStringLiteral("Lexend"), QFont::Normal},
        {"Lexend-SemiBold", QStringLiteral("Lexend"), QFont::DemiBold},
        {"Lexend", QStringLiteral("Lexend"), QFont::Normal},
        {"Some-Font-Bold", QStringLiteral("Some-Font"), QFont::Bold},
    };
    for (const auto &c : cases) {
        const QFont f = Theme::font(QString::fromLatin1(c.name), 13);
        EXPECT_EQ(f.families().value(0), c.family) << c.name;
        EXPECT_EQ(f.weight(), c.weight) << c.name;
        EXPECT_EQ(f.pixelSize(), 13) << c.name;
    }
    // An empty name still gets the size asked and Normal weight.
    EXPECT_EQ(Theme::font(QString(), 11).pixelSize(), 11);
    EXPECT_EQ(Theme::font(QString(), 11).weight(), QFont::Normal);
}

// The fonts the views name ship with the program; a family that does not exist falls back to the
// default sans-serif font.
TEST(Theme, ShippedFontsLoadAndMissingFamiliesFallBack)
{
    // loadFonts returns the families it registered, here exactly one.
    EXPECT_EQ(Theme::loadFonts(), QStringList{QStringLiteral("Lexend")});
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Lexend")));
    EXPECT_EQ(QFontInfo(Theme::font(QStringLiteral("Lexend-Regular"), 13)).family(), QStringLiteral("Lexend"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/fonts/OFL.txt"))) << "the font's licence ships beside it";

    // A font with only a SansSerif hint is resolved the same way as the fallback, so comparing the
    // two resolved families checks the fallback without naming a system font.
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    const QFontInfo missing(Theme::font(QStringLiteral("NoSuchFamily-Regular"), 13));
    EXPECT_EQ(missing.family(), QFontInfo(sans).family());
    EXPECT_FALSE(missing.family().isEmpty());
}
