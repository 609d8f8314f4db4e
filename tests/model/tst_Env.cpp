#include "Env.h"
#include "ScreenInfo.h"
#include "FileManager.h"
#include "QtPrinters.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <gtest/gtest.h>

TEST(Env, FormatsDoublesShortestWithAFractionalPart)
{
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
    const struct { const char *text; double value; } cases[] = {
        {"123", 123}, {"1.2", 1.2}, {"+7", 7}, {"1e3", 1000}, {".5", 0.5},
        {"1.2.3", -1}, {"12a", -1}, {" 123", -1}, {"123 ", -1}, {"", -1}, {"abc", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Env::parseBuildNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Env, KernelVersionHasThreeParts)
{
    const struct { const char *release, *version; } cases[] = {
        {"6.1.0-18-amd64", "6.1.0"}, {"5.15.167.4-microsoft-standard-WSL2", "5.15.167"},
        {"6.8", "6.8.0"}, {"6.08.01", "6.8.1"}, {"weird", "0.0.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Env::kernelVersion(QString::fromLatin1(c.release)), QString::fromLatin1(c.version)) << c.release;
}

TEST(Env, ScreenFramesHaveTheirOriginAtThePrimaryBottomLeft)
{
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
    const Env env;
    EXPECT_EQ(env.appVersion, QStringLiteral(ORVANE_VERSION));
    EXPECT_EQ(env.appBuildNumber, Env::parseBuildNumber(QStringLiteral(ORVANE_BUILD_NUMBER)));
    EXPECT_EQ(env.bundle, QStringLiteral("com.marrowfen.Orvane"));
    EXPECT_EQ(env.osName, QStringLiteral("Linux"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(env.osVer).hasMatch());
    EXPECT_EQ(env.distr, 1);
    EXPECT_EQ(env.executablePath, QCoreApplication::applicationFilePath());
    ASSERT_EQ(env.screens.size(), QGuiApplication::screens().size());
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(env.screens.first(), Env::frameText(QRectF(0, 0, g.width(), g.height())));
}
