#pragma once

#include "ScreenSource.h"
#include "Shared.h"

#include <QMutex>

#include <utility>

// A screen list that tests set at will: by default a built-in panel ("eDP-1", the main screen,
// 1512 x 982 points at scale 2 with a 37-point top bar) and an external display ("HDMI-1",
// 1920 x 1080 points at scale 2, to its right, tops aligned). A new list whose layout differs is
// announced as the real source does.
class FakeScreenSource final : public ScreenSource
{
public:
    explicit FakeScreenSource(QList<ScreenInfo> screens = builtInAndExternal())
        : m_screens(std::move(screens))
    {
    }

    QList<ScreenInfo> screens() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_screens;
    }
    void setScreens(QList<ScreenInfo> screens)
    {
        QList<ScreenInfo> before;
        {
            QMutexLocker lock(&m_mutex);
            before = std::exchange(m_screens, screens);
        }
        announce(before, screens);
    }

    static ScreenInfo builtIn()
    {
        ScreenInfo s;
        s.id = QStringLiteral("eDP-1");
        s.geometry = QRect(0, 0, 1512, 982);
        s.frame = QRectF(0, 0, 1512, 982);
        s.visibleFrame = QRectF(0, 0, 1512, 945);
        s.backingScale = 2;
        s.pixelSize = QSize(3024, 1964);
        s.pixelGeometry = QRect(QPoint(0, 0), s.pixelSize);
        s.isBuiltIn = true;
        s.isMain = true;
        return s;
    }
    static ScreenInfo external()
    {
        ScreenInfo s;
        s.id = QStringLiteral("HDMI-1");
        s.geometry = QRect(1512, 0, 1920, 1080);
        s.frame = ScreenInfo::flipped(s.geometry, builtIn().geometry); // (1512, -98, 1920, 1080)
        s.visibleFrame = s.frame;
        s.backingScale = 2;
        s.pixelSize = QSize(3840, 2160);
        s.pixelGeometry = QRect(QPoint(3024, 0), s.pixelSize);
        return s;
    }
    static QList<ScreenInfo> builtInAndExternal() { return {builtIn(), external()}; }

private:
    mutable QMutex m_mutex;
    QList<ScreenInfo> m_screens;
};

// Makes a fake screen list the shared one for the life of a test.
class ScopedFakeScreens
{
public:
    explicit ScopedFakeScreens(QList<ScreenInfo> screens = FakeScreenSource::builtInAndExternal())
        : source(std::move(screens))
    {
        Shared<ScreenSource>::replace(&source);
    }
    ~ScopedFakeScreens() { Shared<ScreenSource>::reset(); }

    FakeScreenSource source;
};
