#pragma once

#include "DesktopPicture.h"
#include "Dispatch.h"
#include "Result.h"
#include "TestUtil.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <sys/resource.h>
#include <functional>
#include <gtest/gtest.h>

// The most this process has held resident so far, in KiB (it only grows): what a decode cost it.
inline long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Bytes this process has read so far through read calls, in KiB (/proc/self/io "rchar").
inline qint64 bytesReadKiB()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong() / 1024;
    }
    return -1;
}

// A HEIF file of `bytes` that holds nothing but its 24-byte "ftyp" box: the rest is a hole, so
// that gigabytes take no room on disk (as `truncate -s 3G` makes one).
inline bool writeSparseHeif(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const char head[] = "\0\0\0\x18" "ftypheic" "\0\0\0\0" "mif1heic";
    return file.write(head, 24) == 24 && file.resize(bytes);
}

// A small built-in panel, 320 x 200 pixels with a top bar of 20, for notch-free variants.
inline ScreenInfo smallBuiltInPanel()
{
    ScreenInfo s;
    s.id = QStringLiteral("eDP-1");
    s.frame = QRectF(0, 0, 320, 200);
    s.visibleFrame = QRectF(0, 0, 320, 180);
    s.pixelSize = QSize(320, 200);
    s.isBuiltIn = s.isMain = true;
    return s;
}

// File names that would turn into code if a path were pasted into a command or a script.
inline QStringList hostileFileNames()
{
    return {
        QStringLiteral("it's.png"),
        QStringLiteral("say \"cheese\".png"),
        QStringLiteral("back\\slash\\.png"),
        QStringLiteral("semi;colon, comma.png"),
        QStringLiteral("new\nline.png"),
        QStringLiteral("$(touch pwned).png"),
        QStringLiteral("`touch pwned`.png"),
        QStringLiteral("$HOME and $mod.png"),
        QStringLiteral("two  spaces\ttab.png"),
        QStringLiteral("'; exec rm -rf ~; '.png"),
        QStringLiteral("\"); print(\"pwned\"); (\".png"),
        QStringLiteral("percent%20hash#query?.png"),
        QStringLiteral("glob*[a].png"),
        QStringLiteral("ünïcödé \u2028 line.png"),
        QStringLiteral("trailing\\"),
    };
}

// Writes a solid picture and returns its path.
inline QString writePicture(const QString &path, const QColor &color, const QSize &size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

// Runs `fn` on a worker thread (where the engine applies pictures) and waits for it.
template <typename T>
T onWorker(std::function<T()> fn)
{
    std::atomic<bool> done = false;
    T result{};
    Dispatch::global([&] {
        result = fn();
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60000));
    return result;
}

// Sets the desktop's picture of `screen` on a worker thread, as the engine does; `error` gets why not.
inline bool set(DesktopPicture &desktop, const ScreenInfo &screen, const QString &file, QString *error = nullptr)
{
    return onWorker<bool>([&] {
        const Result<void> set = desktop.set(screen, file);
        if (error)
            *error = set.error();
        return set.ok();
    });
}

// The picture the desktop shows on `screen`, read on a worker thread.
inline std::optional<QString> current(DesktopPicture &desktop, const ScreenInfo &screen)
{
    return onWorker<std::optional<QString>>([&] { return desktop.current(screen); });
}
