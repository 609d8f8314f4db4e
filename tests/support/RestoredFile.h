#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

// A file written again under its own name as a backup restore, a sync or a copy to another disk
// writes it: a new file (a new inode) with the same bytes, whose modification time the tool sets
// back. Which time it keeps differs by tool and file system.
namespace RestoredFile {

enum class Time {
    Nanoseconds, // cp -p, rsync -t between file systems with nanosecond times
    Seconds,     // tar, or a file system that keeps whole seconds: the fraction is dropped
    SecondLater, // not a copy of the same moment
};

inline const char *name(Time time)
{
    switch (time) {
    case Time::Nanoseconds: return "nanoseconds kept";
    case Time::Seconds: return "whole seconds kept";
    case Time::SecondLater: return "a second later";
    }
    return "?";
}

inline bool setModified(const QString &path, const struct timespec &modified)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline struct timespec modifiedOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mtim;
}

// Reads the file, removes it and writes `bytes` (by default the same bytes) under its name as a
// new file, then sets its modification time from the old one as `time` says.
inline void restore(const QString &path, Time time, std::optional<QByteArray> bytes = std::nullopt)
{
    struct timespec modified = modifiedOf(path);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray kept = old.readAll();
    old.close();
    // Kept open meanwhile so that the new file cannot take the old one's inode number again.
    QFile away(path + QStringLiteral(".away"));
    ASSERT_TRUE(old.rename(away.fileName()));
    ASSERT_TRUE(away.open(QIODevice::ReadOnly));
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::NewOnly | QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(copy.write(bytes.value_or(kept)), bytes.value_or(kept).size());
    copy.close();
    away.close();
    ASSERT_TRUE(away.remove());
    if (time == Time::Seconds)
        modified.tv_nsec = 0;
    else if (time == Time::SecondLater)
        modified.tv_sec += 1;
    ASSERT_TRUE(setModified(path, modified)) << path.toStdString();
}

// Archives the file with GNU tar (which keeps whole seconds), deletes it and extracts it again in
// its folder, as a user restores a backup. On ext4 the extracted file often gets the deleted one's
// inode number back; on other file systems it may not.
inline void extractAgainWithTar(const QString &path)
{
    const QFileInfo file(path);
    const QString archive = path + QStringLiteral(".tar");
    const auto tar = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(file.absolutePath());
        process.start(QStringLiteral("tar"), arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    ASSERT_TRUE(tar({QStringLiteral("-cf"), archive, file.fileName()})) << path.toStdString();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(tar({QStringLiteral("-xf"), archive}));
    ASSERT_TRUE(QFile::remove(archive));
}

} // namespace RestoredFile
