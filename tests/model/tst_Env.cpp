/*
 * Tests Env, which describes the running installation, and the helpers it builds from. These are
 * shortest-form double formatting, strict build-number parsing, kernel-release parsing into an
 * OperatingSystemVersion, text and raw-value conversions for BuildConfiguration and Distr, and
 * screen frames flipped to a bottom-left origin. The last test compares a real Env against the
 * build macros, the kernel version and the screens Qt reports, so it dereferences the primary
 * screen and needs a QGuiApplication with at least one screen.
 */
#include "Env.h"
#include "ScreenInfo.h"
#include "FileManager.h"
#include "QtPrinters.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <limits>

TEST(Env, FormatsDoublesShortestWithAFractionalPart)
{
    // Whole values keep a .0 so they read as doubles, and 100000000 stays plain. Very large or
    // small values switch to exponent form: 1e16 prints 1e+16 and 0.00001 prints 1e-05.
    const struct { double value; const char *text; } cases[] = {
        {123, "123.0"}, {123.5, "123.5"}, {1512, "1512.0"}, {1512.5, "1512.5"}, {0, "0.0"},
        {-1, "-1.0"}, {-1080, "-1080.0"}, {0.1, "0.1"}, {1.2, "1.2"}, {100000000, "100000000.0"},
        {1e16, "1e+16"}, {0.00001, "1e-05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Env::formatDouble(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(Env, ParsesBuildNumbersStrictly)
{
    // The whole text must be a number, and any stray character, a space or an empty text gives -1.
    // A sign, an exponent or a leading dot is accepted.
    const struct { const char *text; double value; } cases[] = {
        {"123", 123}, {"1.2", 1.2}, {"+7", 7}, {"1e3", 1000}, {".5", 0.5},
        {"1.2.3", -1}, {"12a", -1}, {" 123", -1}, {"123 ", -1}, {"", -1}, {"abc", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Env::parseBuildNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Env, OperatingSystemVersionIsTheKernelReleasesLeadingNumbers)
{
    // Up to three leading dot-separated numbers are read and the rest is ignored. Missing parts
    // become 0, leading zeros drop, and an empty part ends the scan, so 6..1 is 6.0.0. Text not
    // starting with a digit, or any part beyond qint64, makes the whole version 0.0.0.
    const struct { const char *release; qint64 major, minor, patch; const char *text; } cases[] = {
        {"6.1.0-13-amd64", 6, 1, 0, "6.1.0"},
        {"5.15.167.4-microsoft-standard-WSL2", 5, 15, 167, "5.15.167"},
        {"5.15", 5, 15, 0, "5.15.0"},
        {"6.8.0+", 6, 8, 0, "6.8.0"},
        {"6.1-rc7", 6, 1, 0, "6.1.0"},
        {"6", 6, 0, 0, "6.0.0"},
        {"6.08.01", 6, 8, 1, "6.8.1"},
        {"6..1", 6, 0, 0, "6.0.0"},
        {"9223372036854775807.1.2", 9223372036854775807, 1, 2, "9223372036854775807.1.2"},
        {"9223372036854775808.1.2", 0, 0, 0, "0.0.0"}, // beyond a signed 64-bit number
        {"6.99999999999999999999", 0, 0, 0, "0.0.0"},
        {"weird", 0, 0, 0, "0.0.0"},
        {"v6.1.0", 0, 0, 0, "0.0.0"},
        {" 6.1.0", 0, 0, 0, "0.0.0"},
        {"-6.1.0", 0, 0, 0, "0.0.0"},
        {"", 0, 0, 0, "0.0.0"},
    };
    for (const auto &c : cases) {
        const OperatingSystemVersion version = OperatingSystemVersion::fromKernelRelease(QString::fromLatin1(c.release));
        EXPECT_EQ(version, (OperatingSystemVersion{c.major, c.minor, c.patch})) << c.release;
        EXPECT_EQ(version.text(), QString::fromLatin1(c.text)) << c.release;
    }
}

TEST(Env, BuildConfigurationIsMadeOnlyFromItsExactText)
{
    EXPECT_EQ(toText(BuildConfiguration::Debug), QStringLiteral("debug"));
    EXPECT_EQ(toText(BuildConfiguration::Release), QStringLiteral("release"));
    const struct { const char *text; std::optional<BuildConfiguration> value; } cases[] = {
        {"debug", BuildConfiguration::Debug}, {"release", BuildConfiguration::Release},
        {"Debug", std::nullopt}, {"RELEASE", std::nullopt}, {" debug", std::nullopt}, {"release ", std::nullopt},
        {"", std::nullopt}, {"profile", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(enumFromText<BuildConfiguration>(QString::fromLatin1(c.text)), c.value) << c.text;
    // This holds only when the test binary is built in debug configuration.
    EXPECT_EQ(Env::buildConfiguration, BuildConfiguration::Debug);
}

TEST(Env, DistrIsMadeOnlyFromItsNumbers)
{
    EXPECT_EQ(rawValue(Distr::Directly), 1);
    EXPECT_EQ(rawValue(Distr::Appstore), 2);
    // Raw values are matched as full 64-bit numbers. 2^32+1 has 1 in its low 32 bits but must not
    // map to Directly, so nothing is truncated before the lookup.
    const struct { qint64 raw; std::optional<Distr> value; } cases[] = {
        {1, Distr::Directly}, {2, Distr::Appstore}, {0, std::nullopt}, {3, std::nullopt}, {-1, std::nullopt},
        {std::numeric_limits<qint64>::max(), std::nullopt}, {std::numeric_limits<qint64>::min(), std::nullopt},
        {qint64(1) << 32 | 1, std::nullopt}, // not 1 in its low bits only
    };
    for (const auto &c : cases)
        EXPECT_EQ(distrFromRawValue(c.raw), c.value) << c.raw;
    // Equal values hash alike, so both can key a hash.
    const QSet<Distr> channels{Distr::Directly, *distrFromRawValue(1), Distr::Appstore};
    EXPECT_EQ(channels.size(), 2);
    const QSet<BuildConfiguration> builds{BuildConfiguration::Debug, *enumFromText<BuildConfiguration>(u"debug")};
    EXPECT_EQ(builds.size(), 1);
}

TEST(Env, ScreenFramesHaveTheirOriginAtThePrimaryBottomLeft)
{
    // The primary is 1512 x 982 at the origin. Flipping makes a frame's new y the primary height
    // minus its bottom edge. The right-hand 1080-high screen at y 0 gets 982 - 1080 = -98, and the
    // screen below at y 982 gets 982 - 1782 = -800.
    const QRect primary(0, 0, 1512, 982);
    const struct { QRect frame; const char *text; } cases[] = {
        {primary, "0.0,0.0,1512.0,982.0"},
        {QRect(-1920, 982 - 1080, 1920, 1080), "-1920.0,0.0,1920.0,1080.0"}, // left, bottoms aligned
        {QRect(1512, 0, 1920, 1080), "1512.0,-98.0,1920.0,1080.0"},          // right, tops aligned
        {QRect(0, 982, 1280, 800), "0.0,-800.0,1280.0,800.0"},           // below
    };
    for (const auto &c : cases)
        EXPECT_EQ(Env::frameText(ScreenInfo::flipped(c.frame, primary)), QString::fromLatin1(c.text)) << c.text;
}

TEST(Env, DescribesThisInstallation)
{
    // Built from live sources, so each field is checked against what the system and build report.
    const Env env;
    EXPECT_EQ(env.appVersion, QStringLiteral(ORVANE_VERSION));
    EXPECT_EQ(env.appBuildNumber, Env::parseBuildNumber(QStringLiteral(ORVANE_BUILD_NUMBER)));
    EXPECT_EQ(env.bundle, QStringLiteral("com.marrowfen.Orvane"));
    EXPECT_EQ(env.osName, QStringLiteral("Linux"));
    EXPECT_EQ(env.operatingSystemVersion, OperatingSystemVersion::fromKernelRelease(QSysInfo::kernelVersion()));
    EXPECT_GT(env.operatingSystemVersion.majorVersion, 0);
    EXPECT_EQ(env.osVer, env.operatingSystemVersion.text());
    // 1 is the raw value of Distr::Directly, the channel this build is expected to report.
    EXPECT_EQ(env.distr, 1);
    EXPECT_EQ(env.executablePath, QCoreApplication::applicationFilePath());
    ASSERT_EQ(env.screens.size(), QGuiApplication::screens().size());
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    // The first entry is the primary's own size at origin 0,0, matching what flipping the primary
    // against itself gives.
    EXPECT_EQ(env.screens.first(), Env::frameText(QRectF(0, 0, g.width(), g.height())));
}
