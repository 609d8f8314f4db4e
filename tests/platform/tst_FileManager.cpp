/*
 * Tests FileManager's file-system helpers against real temporary folders: the disk space a folder
 * tree takes, making folders with chosen permissions, finding the program's path and the user's
 * real home, and moving a file only when its target name is free. Each test builds its own
 * QTemporaryDir, so nothing it makes outlives it. Each test checks both the helper's return value
 * and the FileError it fills in. Two local helpers write files of a given length and read back the
 * space the kernel allocated for one path.
 */
#include "FileManager.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates or truncates the file and fills it with the given count of 'x' bytes; a failed open ends
// only this helper, not the calling test.
void writeFile(const QString &path, qsizetype bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

quint64 blocksOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
    // st_blocks counts 512-byte units whatever the file system's own block size, so the product is
    // the bytes allocated; lstat describes a link itself rather than what it points to.
    return quint64(st.st_blocks) * 512;
}

} // namespace

TEST(FileManager, AllocatedSizeCountsDiskBlocksOfRegularFilesOnly)
{
    QTemporaryDir dir;
    // An empty folder yields zero, a value, not an empty optional.
    EXPECT_EQ(FileManager::allocatedSizeOfDirectory(dir.path()), 0u);

    const QString a = dir.filePath(QStringLiteral("a.heic"));
    writeFile(a, 10);
    // Files below hidden folders, at any depth, are expected in the total, so the walk must not
    // skip dot-names.
    QDir(dir.path()).mkpath(QStringLiteral(".thumb/deeper"));
    const QString b = dir.filePath(QStringLiteral(".thumb/deeper/b.heic"));
    writeFile(b, 70000);
    QDir(dir.path()).mkdir(QStringLiteral(".notch"));
    const QString c = dir.filePath(QStringLiteral(".notch/c"));
    writeFile(c, 5000);
    // A link (even to a big file elsewhere) adds nothing and is not followed.
    QTemporaryDir outside;
    // A 1 MiB file behind the link would swamp the total if the walk followed links into other
    // folders.
    writeFile(outside.filePath(QStringLiteral("big")), 1 << 20);
    QFile::link(outside.path(), dir.filePath(QStringLiteral("linked-folder")));

    // The expected total is built from allocated blocks; with 512-byte units a 10-byte file
    // already counts at least 512.
    const quint64 expected = blocksOf(a) + blocksOf(b) + blocksOf(c);
    EXPECT_GT(blocksOf(a), 10u); // a whole number of blocks, not the length
    EXPECT_EQ(FileManager::allocatedSizeOfDirectory(dir.path()), expected);
}

TEST(FileManager, AllocatedSizeReportsTheFirstError)
{
    QTemporaryDir dir;
    FileError error;
    // A folder that is not there gives an empty optional and ENOENT; the same error object is
    // reused below and overwritten.
    EXPECT_EQ(FileManager::allocatedSizeOfDirectory(dir.filePath(QStringLiteral("missing")), &error), std::nullopt);
    EXPECT_EQ(error.code, ENOENT);

    const QString file = dir.filePath(QStringLiteral("file"));
    writeFile(file, 1);
    // A regular file given where a folder is expected fails with ENOTDIR instead of counting the
    // file.
    EXPECT_EQ(FileManager::allocatedSizeOfDirectory(file, &error), std::nullopt);
    EXPECT_EQ(error.code, ENOTDIR);
}

TEST(FileManager, CreateDirectoryIfNeeded)
{
    QTemporaryDir dir;
    const QString existing = dir.path();
    const QString file = dir.filePath(QStringLiteral("file"));
    writeFile(file, 1);
    const QString chain = dir.filePath(QStringLiteral("p/q/r"));

    FileError error;
    // A folder that already exists counts as success with nothing made.
    EXPECT_TRUE(FileManager::createDirectoryIfNeeded(existing, true, &error));

    // A file in the way fails with this helper's own code and message, not an errno value.
    EXPECT_FALSE(FileManager::createDirectoryIfNeeded(file, true, &error));
    EXPECT_EQ(error.code, 100017);
    EXPECT_EQ(error.message, QStringLiteral("URL already exists but is not a directory"));

    // With intermediate folders refused, the missing parent p gives ENOENT and nothing of the
    // chain is left behind.
    EXPECT_FALSE(FileManager::createDirectoryIfNeeded(chain, false, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(chain));

    EXPECT_TRUE(FileManager::createDirectoryIfNeeded(chain, true, &error));
    EXPECT_TRUE(QFileInfo(chain).isDir());

    // A path below a regular file fails with ENOTDIR even when intermediate folders are allowed.
    EXPECT_FALSE(FileManager::createDirectoryIfNeeded(file + u"/below", true, &error));
    EXPECT_EQ(error.code, ENOTDIR);

    // Permissions asked for hold for every folder made, whatever the umask; folders that were
    // there keep theirs.
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    };
    const QString parent = dir.filePath(QStringLiteral("p"));
    const mode_t parentMode = modeOf(parent);
    // A umask of 022 would strip group write from 0770, so the later checks show the helper sets
    // the mode itself; the old umask is kept to be restored before any check can fail.
    const mode_t umaskBefore = umask(022);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString privateChain = dir.filePath(QStringLiteral("p/private/inner"));
    EXPECT_TRUE(FileManager::createDirectoryIfNeeded(privateChain, true, &error, owner));
    EXPECT_TRUE(FileManager::createDirectoryIfNeeded(dir.filePath(QStringLiteral("shared")), false, &error,
                                                     owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                         | QFileDevice::ExeGroup));
    umask(umaskBefore);
    // p existed before this call, so making p/private inside it must leave p's mode untouched.
    EXPECT_EQ(modeOf(parent), parentMode);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("p/private"))), 0700u);
    EXPECT_EQ(modeOf(privateChain), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("shared"))), 0770u);
}

TEST(FileManager, ExecutablePathAndRealHome)
{
    EXPECT_EQ(FileManager::executablePath(), QCoreApplication::applicationFilePath());
    // Without /proc it is still a path: the program's own, as Qt knows it.
    EXPECT_EQ(FileManager::executablePath("/nonexistent/self/exe"), QCoreApplication::applicationFilePath());
    EXPECT_FALSE(QCoreApplication::applicationFilePath().isEmpty());
    // HOME points into the test's sandbox; the real home comes from the user database.
    EXPECT_EQ(FileManager::realHomeDirectory(), QFile::decodeName(getpwuid(getuid())->pw_dir));
    // The test's HOME is not the account's home, so the two must differ; the expected value comes
    // from the user database entry for the real uid.
    EXPECT_NE(FileManager::realHomeDirectory(), QDir::homePath());
}

// A move that must not replace: into a free name it moves; onto a file, a folder or a dangling
// link it fails with EEXIST and both sides stay as they were.
TEST(FileManager, MovingWithoutReplacingLeavesATakenNameAlone)
{
    // An empty taken string means the target name is free; each other case puts that kind of item
    // at the target first.
    const struct
    {
        const char *label;
        const char *taken; // what is at the target: "", "file", "folder", "link"
    } cases[] = {{"free name", ""}, {"a file", "file"}, {"a folder", "folder"}, {"a dangling link", "link"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral(".download.part"));
        const QString to = dir.filePath(QStringLiteral("p.heic"));
        QFile source(from);
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("ours");
        source.close();
        const QByteArray kind(c.taken);
        if (kind == "file") {
            QFile user(to);
            ASSERT_TRUE(user.open(QIODevice::WriteOnly));
            user.write("theirs");
        } else if (kind == "folder") {
            ASSERT_TRUE(QDir().mkdir(to));
        } else if (kind == "link") {
            // The link points nowhere, so QFileInfo::exists(to) is false; the move has to check
            // the name itself, not what it leads to.
            ASSERT_EQ(::symlink("/nonexistent/elsewhere", QFile::encodeName(to).constData()), 0);
        }
        FileError error;
        const bool moved = FileManager::moveWithoutReplacing(from, to, &error);
        // Only a free name lets the move succeed; in every other case the source file must still
        // be there.
        EXPECT_EQ(moved, kind.isEmpty());
        EXPECT_EQ(QFileInfo::exists(from), !kind.isEmpty());
        if (kind.isEmpty()) {
            QFile result(to);
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            EXPECT_EQ(result.readAll(), "ours");
            continue;
        }
        EXPECT_EQ(error.code, EEXIST);
        if (kind == "file") {
            QFile user(to);
            ASSERT_TRUE(user.open(QIODevice::ReadOnly));
            EXPECT_EQ(user.readAll(), "theirs");
        }
        // A dangling link stays a link, and a file or folder at the target is not turned into one.
        EXPECT_TRUE(QFileInfo(to).isSymLink() == (kind == "link"));
    }
}
