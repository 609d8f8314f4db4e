#pragma once

#include <QObject>

#include <atomic>
#include <memory>

class DesktopPicture;
class ScreenSource;
class SerialQueue;

// Keeps the desktop's pictures fitted to the screens' layout: when the layout changes, the
// desktop follows it on a worker, queued behind the hand-overs of `queue`. Changes that come while
// one follow still waits to run collapse into it; it reads the layout when it runs, so the last
// one wins. The queue must outlive the follower.
class DesktopLayoutFollower : public QObject
{
    Q_OBJECT
public:
    DesktopLayoutFollower(ScreenSource *screens, DesktopPicture *desktop, SerialQueue &queue, QObject *parent = nullptr);

private:
    void follow();

    DesktopPicture *m_desktop;
    SerialQueue &m_queue;
    std::shared_ptr<std::atomic_bool> m_waiting = std::make_shared<std::atomic_bool>(false);
};
