#pragma once

#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "FakeScheduler.h"
#include "FakeScreenSource.h"
#include "PictureFolderImport.h"
#include "RecordingDesktopPicture.h"
#include "ScopedRealm.h"
#include "../platform/PlatformTestUtil.h"
#include "../service/ServiceTestScope.h"
#include "TestUtil.h"

#include <QColor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>

#include <gtest/gtest.h>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

// A picture whose left half is `left` and right half `right`, saved as JPEG whatever the name
// says (downloads keep ".heic" names whatever they hold).
inline QString writeHalves(const QString &path, const QSize &size, const QColor &left = Qt::red,
                           const QColor &right = Qt::blue)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), left);
    EXPECT_TRUE(image.save(path, "JPG", 95)) << path.toStdString();
    return path;
}

// One screen more: a second external display right of the first.
inline ScreenInfo secondExternal()
{
    ScreenInfo s = FakeScreenSource::external();
    s.id = QStringLiteral("DP-2");
    s.geometry = QRect(3432, 0, 1280, 1024);
    s.frame = ScreenInfo::flipped(s.geometry, FakeScreenSource::builtIn().geometry);
    s.visibleFrame = s.frame;
    s.backingScale = 1;
    s.pixelSize = QSize(1280, 1024);
    return s;
}

// The engine with everything it talks to made for one test: the fixture service, a fresh
// database and settings (picture folder in a temporary folder), the fake screens (built-in panel
// and external display, scale 2), the recording desktop and fake time.
class EngineScope
{
public:
    EngineScope()
    {
        engine = std::make_unique<DesktopImageManager>(&desktop);
    }
    ~EngineScope()
    {
        engine.reset();
        Dispatch::waitForWorkers();
        QCoreApplication::processEvents();
    }

    Preferences &prefs() { return realm.preferences(); }
    QString folder() { return prefs().desktopImageDirectory(); }
    QString inFolder(const QString &name) { return QDir(folder()).filePath(name); }
    QString notch(const QString &name) { return QDir(prefs().desktopImageNotchDirectory()).filePath(name); }

    // The calls the desktop recorded, as "screen=file" texts relative to the temporary folder.
    QStringList calls(qsizetype from = 0) const
    {
        QStringList out;
        const auto all = desktop.calls();
        for (qsizetype i = from; i < all.size(); ++i)
            out << all[i].screen.id + u'=' + QDir(realm.dir()).relativeFilePath(all[i].file);
        return out;
    }
    bool waitForCalls(qsizetype count)
    {
        const bool reached = waitUntil([&] { return desktop.calls().size() >= count; }, 60000);
        Dispatch::waitForWorkers();
        QCoreApplication::processEvents();
        return reached;
    }

    ServiceTestScope serviceScope;
    FixtureService &service = serviceScope.service;
    ScopedRealm realm;
    ScopedFakeScreens screens;
    ScopedFakeTime time;
    RecordingDesktopPicture desktop;
    std::unique_ptr<DesktopImageManager> engine;
    qsizetype finishesSeen = 0; // sets seen applied so far (tests of setting a photo)
};

// Runs what is queued on the GUI thread and on the workers now.
inline void settleEvents()
{
    Dispatch::waitForWorkers();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Runs what the workers and the GUI thread still have to do, a few hand-overs deep (an apply, then
// its answer, then the desktop's read-back, then what follows from it).
inline void drain()
{
    for (int i = 0; i < 4; ++i)
        settleEvents();
}

// One timed change of the auto-changing wallpaper, run to its end.
inline void runRandomChange(EngineScope &scope)
{
    scope.prefs().setIsRandomWallpaper(true);
    scope.prefs().setLastRandomSetAt(0);
    scope.engine->refresh();
    ASSERT_TRUE(waitUntil([&] { return !scope.engine->isRandomProgress(); }, 60000));
    drain();
}

// Records what a completion receives.
struct Answers
{
    QList<bool> received;
    DesktopImageManager::Completion completion()
    {
        return [this](bool ok) { received << ok; };
    }
    DesktopImageManager::ApplyCompletion applyCompletion()
    {
        return [this](bool ok, const QString &) { received << ok; };
    }
    bool wait() { return waitUntil([this] { return !received.isEmpty(); }, 60000); }
};

// A desktop that keeps the first picture handed to it waiting until released, as a slow desktop
// does, and records what each screen was given.
class HeldDesktop final : public DesktopPicture
{
public:
    QString name() const override { return QStringLiteral("held"); }
    Capabilities capabilities() const override { return Capability::PerScreen | Capability::ReadBack; }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    std::atomic_int entered = 0;
    QSemaphore gate;

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override
    {
        if (entered++ == 0)
            gate.acquire();
        QMutexLocker lock(&m_mutex);
        m_calls << screen.id + u'=' + QFileInfo(file).fileName();
        m_current.insert(screen.id, file);
        return {};
    }
    std::optional<QString> readBack(const ScreenInfo &screen) override
    {
        QMutexLocker lock(&m_mutex);
        return m_current.contains(screen.id) ? std::optional(m_current.value(screen.id)) : std::nullopt;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    QHash<QString, QString> m_current;
};

// Lets a held desktop go at the end of a scope, whatever the test did before (a failed assertion
// included), so that waiting for the workers does not wait for ever.
struct ReleasedAtEnd
{
    HeldDesktop &desktop;
    ~ReleasedAtEnd() { desktop.gate.release(); }
};

// A picture made elsewhere and moved into the picture folder (at `relative`, over a file of that
// name), as a drop does: the folder's watch never sees it half written.
inline QString dropIntoFolder(EngineScope &scope, const QString &relative, QSize size = {1600, 1000},
                              const QColor &left = Qt::red, const QColor &right = Qt::blue)
{
    const QString staging = QDir(scope.realm.dir()).filePath(QStringLiteral("staging"));
    QDir().mkpath(staging);
    const QString made = writeHalves(staging + u'/' + QFileInfo(relative).fileName(), size, left, right);
    const QString target = scope.inFolder(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    std::error_code error; // moved over a file of that name, as mv does
    std::filesystem::rename(made.toStdString(), target.toStdString(), error);
    EXPECT_FALSE(error) << target.toStdString() << ": " << error.message();
    return target;
}

// Lets fake time pass batch after batch of the picture folder's watch until `done` holds; the
// folder's events are real.
inline bool handleFolderEventsUntil(EngineScope &scope, const std::function<bool()> &done)
{
    const bool reached = waitUntil(
        [&] {
            scope.time.scheduler().advance(PictureFolderImport::batchDelayMs);
            Dispatch::waitForWorkers();
            return done();
        },
        30000);
    for (int i = 0; i < 4; ++i)
        settleEvents();
    return reached;
}
