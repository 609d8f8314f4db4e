/*
 * Checks Theme::font. A name of the form family-style yields a family, a weight and the requested
 * pixel size. A family that is not installed falls back to the default sans-serif.
 */
#include "QtPrinters.h"
#include "Theme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

TEST(Theme, FontNamesGiveFamilyWeightAndSize)
{
    // The family is whatever comes before the last hyphen, so "Some-Font-Bold" keeps "Some-Font".
    // A name with no known style suffix, such as "Lexend", gets the normal weight.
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
    // A null name still yields a font with the requested pixel size and normal weight.
    EXPECT_EQ(Theme::font(QString(), 11).pixelSize(), 11);
    EXPECT_EQ(Theme::font(QString(), 11).weight(), QFont::Normal);
}

// Lexend is not packaged: a view asking for it gets the default sans-serif font instead.
TEST(Theme, AMissingFamilyFallsBackToTheDefaultSansSerif)
{
    // The fallback check only means something while Lexend really is absent from the font
    // database.
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Lexend")));
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    const QFontInfo lexend(Theme::font(QStringLiteral("Lexend-Regular"), 13));
    // QFontInfo reports the family actually resolved, not the one requested.
    EXPECT_EQ(lexend.family(), QFontInfo(sans).family());
    EXPECT_FALSE(lexend.family().isEmpty());
}
