/*
 * Tests DebianVersion::compare and isValid. Each table row is checked against the installed dpkg
 * as well, so the expected orders are tied to how the package manager really orders versions.
 * Every pair is also compared in reverse to require that swapping the arguments flips the sign.
 */
#include "DebianVersion.h"
#include "QtPrinters.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// What dpkg itself says of `a` and `b`: -1, 0 or 1.
int dpkgOrder(const QString &a, const QString &b)
{
    // dpkg --compare-versions exits 0 exactly when the relation holds; a timeout or crash counts
    // as not holding.
    const auto holds = [&](const char *relation) {
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), a, QString::fromLatin1(relation), b});
        return dpkg.waitForFinished(30'000) && dpkg.exitStatus() == QProcess::NormalExit && dpkg.exitCode() == 0;
    };
    // Only lt and eq are asked; anything else is read as greater, so a dpkg that never answers
    // turns every row into 1.
    return holds("lt") ? -1 : holds("eq") ? 0 : 1;
}

int sign(int n)
{
    // compare may return any magnitude, so only its sign is checked: 7 becomes 1, and -3 becomes
    // -1.
    return (n > 0) - (n < 0);
}

} // namespace

// Versions are ordered as the package manager orders them, so that a package is handed over only
// when apt would take it as an upgrade.
TEST(DebianVersion, OrdersAsDpkgDoes)
{
    // Rows cover tilde sorting before even the end of the string (1.0~rc1 < 1.0), letters before
    // other symbols (1.0a < 1.0+), and leading zeros ignored (1.001 = 1.1). They also cover an
    // epoch outranking everything after it (1:0.1 > 9.9), revisions compared numerically, and a
    // digit run too long for 64 bits.
    const struct
    {
        const char *a, *b;
        int order;
    } cases[] = {
        {"1.0.0", "1.0.0", 0},     {"1.0", "1.0.0", -1},      {"1.10", "1.9", 1},         {"1.001", "1.1", 0},
        {"1.0~rc1", "1.0", -1},    {"1.0~~", "1.0~", -1},     {"1.0a", "1.0", 1},         {"1.0+b1", "1.0", 1},
        {"1.0a", "1.0+", -1},      {"1.0-1", "1.0-2", -1},    {"1.0", "1.0-1", -1},       {"1.0-10", "1.0-9", 1},
        {"1:0.1", "9.9", 1},       {"0:1.0", "1.0", 0},       {"2.0-1", "10.0", -1},      {"1.2.3-4ubuntu1", "1.2.3-4", 1},
        {"1.0-1~bpo1", "1.0-1", -1}, {"99999999999999999999", "2", 1},
    };
    for (const auto &c : cases) {
        const QString a = QString::fromLatin1(c.a), b = QString::fromLatin1(c.b);
        EXPECT_EQ(sign(DebianVersion::compare(a, b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(DebianVersion::compare(b, a)), -c.order) << c.b << " vs " << c.a;
        EXPECT_EQ(dpkgOrder(a, b), c.order) << "the table agrees with dpkg: " << c.a << " vs " << c.b;
    }
}

// "1.0-1-2" is valid because only the last hyphen starts the revision. The bad ones include an
// empty revision, an empty or non-numeric epoch, whitespace, an underscore and an empty upstream
// part ("-1").
TEST(DebianVersion, TellsAVersionFromOtherText)
{
    for (const char *good : {"1.0.0", "1:2.0~rc1-3", "0", "2.0+dfsg-1.1", "1.0-1-2"})
        EXPECT_TRUE(DebianVersion::isValid(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "v1.0", "1.0-", "1.0 1", "1.0_1", ":1.0", "a:1.0", "1.0:2", "-1", "1.0\n"})
        EXPECT_FALSE(DebianVersion::isValid(QString::fromLatin1(bad))) << bad;
}
