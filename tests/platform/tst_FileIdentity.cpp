#include "FileIdentity.h"
#include "FilePlace.h"
#include "RestoredFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file with a modification time that has a fraction of a second, as a download's has.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("p1.heic"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_TRUE(RestoredFile::setModified(path, {1'700'000'000, 987'654'321}));
    return path;
}

} // namespace

// A copy put back under the file's name by a restore or a sync is still the file when it keeps
// the size and the whole second; the user's own file of another size, or written at another
// second, is not.
TEST(FileIdentity, ACopyPutBackIsStillTheFileAnotherFileIsNot)
{
    using RestoredFile::Time;
    const struct {
        const char *what;
        Time time;
        std::optional<QByteArray> bytes;
        bool still;
    } cases[] = {
        {"restored, nanoseconds kept", Time::Nanoseconds, std::nullopt, true},
        {"restored, whole seconds kept", Time::Seconds, std::nullopt, true},
        {"restored a second later", Time::SecondLater, std::nullopt, false},
        {"another size at the same time", Time::Nanoseconds, QByteArray(1001, 'u'), false},
        {"other bytes of the same size at the same time", Time::Nanoseconds, QByteArray(1000, 'u'), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QByteArray(1000, 'd'));
        const std::optional<FileIdentity> recorded = FileIdentity::of(path);
        ASSERT_TRUE(recorded);
        RestoredFile::restore(path, c.time, c.bytes);
        const std::optional<FileIdentity> now = FileIdentity::of(path);
        ASSERT_TRUE(now);
        ASSERT_NE(now->inode, recorded->inode) << "a new file";
        EXPECT_EQ(recorded->isStill(*now), c.still);
    }
}

TEST(FileIdentity, OnTheSameInodeAWriteIsToldByItsTime)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QByteArray(1000, 'd'));
    const FileIdentity recorded = *FileIdentity::of(path);
    EXPECT_TRUE(recorded.isStill(*FileIdentity::of(path)));

    // Renamed away and back: the same file.
    ASSERT_TRUE(QFile::rename(path, path + u".away"));
    ASSERT_TRUE(QFile::rename(path + u".away", path));
    EXPECT_TRUE(recorded.isStill(*FileIdentity::of(path)));

    // Written again in place with as many bytes, a second later.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(1000, 'u'));
    file.close();
    ASSERT_TRUE(RestoredFile::setModified(path, {1'700'000'001, 123'456'789}));
    const FileIdentity now = *FileIdentity::of(path);
    ASSERT_EQ(now.inode, recorded.inode);
    EXPECT_FALSE(recorded.isStill(now));
}

// A picture deleted and extracted again from a tar archive: whole seconds only, and on ext4 often
// its old inode number. Still the file, on whichever inode it lands, and also when it lands on
// the very inode recorded (shown here whether or not this file system gave that inode back).
TEST(FileIdentity, APictureExtractedAgainFromATarArchiveIsStillIt)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QByteArray(1000, 'd'));
    const FileIdentity recorded = *FileIdentity::of(path);
    RestoredFile::extractAgainWithTar(path);
    const std::optional<FileIdentity> now = FileIdentity::of(path);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->modifiedNs, 1'700'000'000'000'000'000) << "tar keeps whole seconds";
    EXPECT_TRUE(recorded.isStill(*now));
    const FileIdentity recordedOnThatInode{now->device, now->inode, recorded.size, recorded.modifiedNs};
    EXPECT_TRUE(recordedOnThatInode.isStill(*now));
}

// Size and whole second decide, whatever the device and inode; the whole second is taken rounded
// down, before the epoch too.
TEST(FileIdentity, SizeAndWholeSecondDecideWhateverTheInode)
{
    const FileIdentity recorded{7, 1000, 4096, 1'700'000'000'999'999'999};
    const struct {
        const char *what;
        FileIdentity now;
        bool still;
    } cases[] = {
        {"another device, same inode number", {8, 1000, 4096, 1'700'000'000'000'000'000}, true},
        {"another device and inode", {8, 2000, 4096, 1'700'000'000'500'000'000}, true},
        {"another device, the next second", {8, 2000, 4096, 1'700'000'001'000'000'000}, false},
        {"another device, another size", {8, 2000, 4095, 1'700'000'000'999'999'999}, false},
        {"the same device and inode, the fraction cut", {7, 1000, 4096, 1'700'000'000'000'000'000}, true},
        {"the same device and inode, the next second", {7, 1000, 4096, 1'700'000'001'000'000'000}, false},
        {"the same device and inode, another size", {7, 1000, 4095, 1'700'000'000'999'999'999}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recorded.isStill(c.now), c.still) << c.what;

    EXPECT_EQ((FileIdentity{0, 0, 0, -1}).modifiedSecond(), -1);
    EXPECT_EQ((FileIdentity{0, 0, 0, -1'000'000'000}).modifiedSecond(), -1);
    EXPECT_EQ((FileIdentity{0, 0, 0, 1'999'999'999}).modifiedSecond(), 1);
}

// A path recorded earlier names the entry that a path read now names when both lead to one
// folder: the same text once cleaned, or another way to that folder (a symbolic link on the way,
// either side). Another folder, another name, or a folder that is not there (only its own path
// names it) is not the same place.
TEST(FilePlace, OneFolderReachedByAnyPathIsOnePlace)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("Disk/Pictures/Orvane"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Disk/Pictures/Orvane Old"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Disk")), dir.filePath(QStringLiteral("Home"))));
    const QString linked = dir.filePath(QStringLiteral("Home/Pictures/Orvane"));
    const QString away = dir.filePath(QStringLiteral("Away/Orvane"));
    const struct {
        const char *what;
        QString a, b;
        bool same;
    } cases[] = {
        {"the same path", real + u"/p1.heic", real + u"/p1.heic", true},
        {"the same path once cleaned", real + u"/p1.heic", real + u"/./x/../p1.heic", true},
        {"through a link", real + u"/p1.heic", linked + u"/p1.heic", true},
        {"through a link, the other way", linked + u"/p1.heic", real + u"/p1.heic", true},
        {"a name not there yet", linked + u"/none.heic", real + u"/none.heic", true},
        {"another name", real + u"/p1.heic", linked + u"/p2.heic", false},
        {"another folder", real + u"/p1.heic", real + u" Old/p1.heic", false},
        {"a folder away, its own path", away + u"/p1.heic", away + u"/p1.heic", true},
        {"a folder away, another path", away + u"/p1.heic", real + u"/p1.heic", false},
        {"a relative path", QStringLiteral("Orvane/p1.heic"), QStringLiteral("Orvane/p1.heic"), false},
        {"no path", QString(), real + u"/p1.heic", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilePlace::same(c.a, c.b), c.same) << c.what;

    EXPECT_TRUE(FilePlace::hasFolder(linked + u"/p1.heic"));
    EXPECT_FALSE(FilePlace::hasFolder(away + u"/p1.heic"));
    ASSERT_TRUE(QDir().rename(dir.filePath(QStringLiteral("Disk")), dir.filePath(QStringLiteral("Unplugged"))));
    EXPECT_FALSE(FilePlace::hasFolder(linked + u"/p1.heic")) << "a link to a disk that is away";
    EXPECT_FALSE(FilePlace::same(linked + u"/p1.heic", real + u"/p1.heic"));
}
