/*
 * Checks that UID::md5Hex gives the lowercase hex MD5 digest of a string's UTF-8 bytes, and that
 * makeDeviceIdentifier digests a serial when one is given and otherwise returns a new 32-digit hex
 * value on each call.
 */
#include "QtPrinters.h"
#include "UID.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(UID, Md5HexOfPublishedVectors)
{
    const struct { QString text, digest; } cases[] = {
        {QString(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")},
        {QStringLiteral("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72")},
        {QStringLiteral("message digest"), QStringLiteral("f96b697d7cb7938d525a2f31aaf161d0")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UID::md5Hex(c.text), c.digest) << c.text.toStdString();
}

TEST(UID, Md5HexDigestsUtf8Bytes)
{
    // "é" precomposed and as "e" + combining accent are different byte sequences.
    const QString precomposed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_EQ(UID::md5Hex(precomposed), QStringLiteral("07117fe4a1ebd544965dc19573183da2"));
    // Unequal digests show that the text is hashed as it stands, with no Unicode normalization
    // first.
    EXPECT_NE(UID::md5Hex(precomposed), UID::md5Hex(decomposed));
}

TEST(UID, DeviceIdentifierIsDigestOfSerialOrOfARandomUuid)
{
    EXPECT_EQ(UID::makeDeviceIdentifier(QStringLiteral("C02XK1ABJGH5")), UID::md5Hex(QStringLiteral("C02XK1ABJGH5")));

    // Two calls without a serial must differ, so no fixed fallback value can pass this test.
    const QString a = UID::makeDeviceIdentifier(std::nullopt);
    const QString b = UID::makeDeviceIdentifier(std::nullopt);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}
