/*
 * Turns each screen-layout change into one queued desktop follow, dropping changes that arrive
 * while a follow is still waiting to run.
 */
#include "DesktopLayoutFollower.h"

#include "DesktopPicture.h"
#include "ScreenSource.h"
#include "SerialQueue.h"

DesktopLayoutFollower::DesktopLayoutFollower(ScreenSource *screens, DesktopPicture *desktop, SerialQueue &queue,
                                             QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_queue(queue)
{
    connect(screens, &ScreenSource::layoutChanged, this, &DesktopLayoutFollower::follow);
}

void DesktopLayoutFollower::follow()
{
    if (m_waiting->exchange(true))
        return;
    m_queue.async([desktop = m_desktop, waiting = m_waiting] {
        // The flag is cleared before followLayout() runs, so a change arriving during the follow
        // queues another one instead of being lost.
        waiting->store(false);
        desktop->followLayout();
    });
}
