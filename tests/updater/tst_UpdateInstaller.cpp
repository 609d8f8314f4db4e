/*
 * Tests the update install path against real files in temporary directories. UpdateVerifier checks
 * a download's announced length and signature. UpdateInstaller::replaceAppImage then also requires
 * the feed item and the file's own answer about its build to be newer before it swaps the
 * installed image, whole or not at all. handOver moves a download into the user's download
 * directory under a name derived from its URL.
 */
#include "QtPrinters.h"
#include "UpdateInstaller.h"
#include "UpdateTestKit.h"
#include "UpdateVerifier.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Verdict = UpdateVerifier::Verdict;

TEST(UpdateVerifier, AcceptsOnlyTheAnnouncedSignedBytes)
{
    const TestSigner signer, stranger;
    QTemporaryDir dir;
    const QByteArray bytes = imageBytes('a');
    const QString path = dir.filePath(QStringLiteral("download"));
    ASSERT_TRUE(writeFile(path, bytes));
    // The signature covers the untampered bytes. The altered cases below reuse it, so only the
    // data it is checked against changes.
    const QByteArray good = signer.sign(bytes);
    QByteArray flipped = good;
    // Flipping the low bit of one byte makes a signature of the right size that no longer matches.
    flipped[10] = char(flipped[10] ^ 1);
    QByteArray tamperedBytes = bytes;
    tamperedBytes[1000] = 'b';
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("tampered")), tamperedBytes));

    const struct
    {
        const char *name;
        QString path;
        qint64 length;
        QByteArray signature, key;
        // The verdict names the first check that fails: length before signature, and a missing key
        // or unreadable file as their own outcomes.
        Verdict verdict;
    } cases[] = {
        {"valid", path, bytes.size(), good, signer.publicKey, Verdict::Valid},
        {"longer than announced", path, bytes.size() - 1, good, signer.publicKey, Verdict::WrongLength},
        {"shorter than announced", path, bytes.size() + 1, good, signer.publicKey, Verdict::WrongLength},
        {"altered signature", path, bytes.size(), flipped, signer.publicKey, Verdict::BadSignature},
        {"altered file", dir.filePath(QStringLiteral("tampered")), bytes.size(), good, signer.publicKey, Verdict::BadSignature},
        {"another key", path, bytes.size(), good, stranger.publicKey, Verdict::BadSignature},
        {"no key configured", path, bytes.size(), good, QByteArray(), Verdict::NoPublicKey},
        {"missing file", dir.filePath(QStringLiteral("nothing")), bytes.size(), good, signer.publicKey, Verdict::Unreadable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateVerifier::verify(c.path, c.length, c.signature, c.key), c.verdict) << c.name;
}

namespace {
const QString runningBuild = QStringLiteral(ORVANE_BUILD_NUMBER);
// The build just above the running one, e.g. running "120" gives "121", is the smallest build any
// test may accept.
const QString nextBuild = QString::number(runningBuild.toLongLong() + 1);
} // namespace

TEST(UpdateInstaller, ReplacesTheImageOnlyWithVerifiedBytes)
{
    const TestSigner signer, stranger;
    const QByteArray installed = imageBytes('o');
    // The update is a program that reports version 9.9.9 and nextBuild, so the installer's own
    // question to the file passes in the good case.
    const QByteArray update = programBytes(QStringLiteral("9.9.9"), nextBuild, 400'000);
    const struct
    {
        const char *name;
        QByteArray downloaded; // what lies in the download file
        AppcastItem item;
        bool replaced;
    } cases[] = {
        {"good update", update, signer.item(update, QUrl(QStringLiteral("https://a.test/u"))), true},
        {"signed by another key", update, stranger.item(update, QUrl(QStringLiteral("https://a.test/u"))), false},
        {"altered after signing", programBytes(QStringLiteral("9.9.9"), QStringLiteral("99999"), 400'000), signer.item(update, QUrl(QStringLiteral("https://a.test/u"))), false},
        {"cut short", update.left(1000), signer.item(update, QUrl(QStringLiteral("https://a.test/u"))), false},
        {"our own build, well signed", update, signer.item(update, QUrl(QStringLiteral("https://a.test/u")), QStringLiteral(ORVANE_BUILD_NUMBER)), false},
        {"an older build, well signed", update, signer.item(update, QUrl(QStringLiteral("https://a.test/u")), QStringLiteral("1")), false},
        {"not a build number", update, signer.item(update, QUrl(QStringLiteral("https://a.test/u")), QStringLiteral("latest")), false},
        {"a newer build of an older version", update,
         [&] {
             AppcastItem i = signer.item(update, QUrl(QStringLiteral("https://a.test/u")));
             i.version = QStringLiteral("0.9");
             return i;
         }(),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir apps, cache;
        const QString target = apps.filePath(QStringLiteral("Orvane.AppImage"));
        // The group bits let the test check that the replacement keeps the installed image's
        // permissions rather than the download's.
        ASSERT_TRUE(writeFile(target, installed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        const QString download = cache.filePath(QStringLiteral("download-1"));
        ASSERT_TRUE(writeFile(download, c.downloaded));

        // The empty last argument means no floor build.
        const Result<BuildIdentity> replaced = UpdateInstaller::replaceAppImage(download, target, c.item, signer.publicKey, {});
        EXPECT_EQ(replaced.ok(), c.replaced) << replaced.error().toStdString();
        if (replaced) {
            EXPECT_EQ(*replaced, (BuildIdentity{QStringLiteral("9.9.9"), nextBuild})) << "what the file says it is";
        }
        // Every failing case must leave the old bytes untouched.
        EXPECT_EQ(readFile(target), c.replaced ? update : installed) << "an image is replaced whole or not at all";
        EXPECT_TRUE(QFileInfo(target).isExecutable());
        EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::ExeGroup);
        // Hidden entries are listed too, so a dot-named leftover beside the image would fail the
        // test.
        EXPECT_EQ(QDir(apps.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Orvane.AppImage")})
            << "nothing is left beside the image";
    }
}

// Which release a file is comes from the signed file itself: an old release that the feed offers
// as "build 999999, version 99.0" says its own build when asked, and stays out; so does any file
// older than the highest build installed before (the floor), or one that gives no clear answer.
TEST(UpdateInstaller, TheFileItselfMustSayItIsNewer)
{
    const TestSigner signer;
    const QByteArray installed = imageBytes('o');
    // The floor is five builds above the running one, so nextBuild falls below it while floorBuild
    // itself is accepted.
    const QString floorBuild = QString::number(runningBuild.toLongLong() + 5);
    const auto program = [](const char *version, const QString &build) {
        return programBytes(QString::fromLatin1(version), build);
    };
    const struct
    {
        const char *name;
        QByteArray file;
        QString floor;
        bool replaced;
    } cases[] = {
        {"says a newer build", program("9.9.9", nextBuild), {}, true},
        {"says our own build", program(ORVANE_VERSION, runningBuild), {}, false},
        {"says an older build", program("0.1", QStringLiteral("1")), {}, false},
        {"says a newer build of an older version", program("0.1", nextBuild), {}, false},
        {"older than the floor", program("9.9.9", nextBuild), floorBuild, false},
        {"as new as the floor", program("9.9.9", floorBuild), floorBuild, true},
        {"says nothing", programBytes({}, {}, 300'000, "true\n"), {}, false},
        {"says two lines", programBytes({}, {}, 300'000, "echo 'orvane 9 (build 99999)'; echo more\n"), {}, false},
        {"fails", programBytes({}, {}, 300'000, "echo 'orvane 9 (build 99999)'; exit 3\n"), {}, false},
        {"is no program", imageBytes('n'), {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir apps, cache;
        const QString target = apps.filePath(QStringLiteral("Orvane.AppImage"));
        ASSERT_TRUE(writeFile(target, installed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString download = cache.filePath(QStringLiteral("download-1"));
        ASSERT_TRUE(writeFile(download, c.file));
        // The feed claims build 999999, version 99.0, higher than any file here, so only the
        // file's own answer decides each case.
        AppcastItem claim = signer.item(c.file, QUrl(QStringLiteral("https://a.test/u")), QStringLiteral("999999"));
        claim.version = QStringLiteral("99.0");

        const Result<BuildIdentity> replaced = UpdateInstaller::replaceAppImage(download, target, claim, signer.publicKey, c.floor);
        EXPECT_EQ(replaced.ok(), c.replaced) << (replaced ? std::string() : replaced.error().toStdString());
        EXPECT_TRUE(readFile(target) == (c.replaced ? c.file : installed)) << "replaced whole or not at all";
        EXPECT_EQ(QDir(apps.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Orvane.AppImage")});
    }
}

TEST(UpdateInstaller, ReplacesTheFileALinkPointsAt)
{
    const TestSigner signer;
    QTemporaryDir apps;
    const QString real = apps.filePath(QStringLiteral("Orvane-1.0.AppImage"));
    const QString link = apps.filePath(QStringLiteral("Orvane.AppImage"));
    ASSERT_TRUE(writeFile(real, imageBytes('o'), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The installed path is a symlink to a versioned file.
    ASSERT_TRUE(QFile::link(real, link));
    const QByteArray update = programBytes(QStringLiteral("9.9.9"), nextBuild);
    ASSERT_TRUE(writeFile(apps.filePath(QStringLiteral("dl")), update));

    const Result<BuildIdentity> replaced = UpdateInstaller::replaceAppImage(
        apps.filePath(QStringLiteral("dl")), link, signer.item(update, QUrl(QStringLiteral("https://a.test/u"))),
        signer.publicKey, {});
    ASSERT_TRUE(replaced.ok()) << replaced.error().toStdString();
    // The link must remain a link and the file it points at gets the new bytes, so the link is not
    // overwritten with a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), update);
}

TEST(UpdateInstaller, HandsTheDownloadOverUnderASafeUnusedName)
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // removeRecursively below deletes the download directory, so the test stops unless that
    // directory lies in the temporary home.
    ASSERT_TRUE(downloads.startsWith(QDir::homePath())) << "tests run in a throwaway home";
    QDir(downloads).removeRecursively();

    const struct
    {
        const char *url;
        const char *name;
    } cases[] = {
        {"https://a.test/releases/Orvane-1.1.0_amd64.deb", "Orvane-1.1.0_amd64.deb"},
        {"https://a.test/releases/Orvane-1.1.0_amd64.deb", "Orvane-1.1.0_amd64-1.deb"},
        {"https://a.test/releases/..", "Orvane-update"},
        {"https://a.test/releases/.hidden", "Orvane-update-1"},
        {"https://a.test/get?file=x", "get"},
        {"https://a.test/a%2F..%2Fb", "b"},
        {"https://a.test/a%2F..%2F..", "Orvane-update-2"},
        {"https://a.test/", "Orvane-update-3"},
    };
    for (const auto &c : cases) {
        QTemporaryDir cache;
        ASSERT_TRUE(writeFile(cache.filePath(QStringLiteral("dl")), "bytes"));
        AppcastItem item;
        item.url = QUrl(QString::fromLatin1(c.url));
        const auto path = UpdateInstaller::handOver(cache.filePath(QStringLiteral("dl")), item);
        ASSERT_TRUE(path) << path.error().toStdString();
        EXPECT_EQ(*path, QString(downloads + u'/' + QString::fromLatin1(c.name))) << c.url;
        EXPECT_EQ(readFile(*path), "bytes");
        // The download is moved, not copied: the cache file is gone afterwards.
        EXPECT_FALSE(QFile::exists(cache.filePath(QStringLiteral("dl"))));
    }
}
