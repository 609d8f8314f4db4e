/*
 * follow() stores the popover and the icon place it was shown for, resets both counters and starts
 * the timer, whose timeouts run look(). Each look asks for the icon's place, moves the popover
 * when that place changed, and adds to the settle and overall counts. stop() ends following from
 * every path and drops the connection to the popover.
 */
#include "PopoverFollower.h"

#include "Logging.h"
#include "PopoverWindow.h"

PopoverFollower::PopoverFollower(IconPlace iconPlace, PopoverPosition position, QObject *parent)
    : QObject(parent)
    , m_iconPlace(std::move(iconPlace))
    , m_position(std::move(position))
{
    connect(&m_timer, &SchedulerTimer::timeout, this, &PopoverFollower::look);
}

void PopoverFollower::follow(PopoverWindow *popover, std::optional<QRect> shownFor)
{
    // Stopping first drops an earlier popover's visibility connection, so the follower never
    // reacts to two windows at once.
    stop();
    if (!popover || !popover->isShown())
        return;
    m_popover = popover;
    m_shownFor = shownFor;
    m_followedMs = 0;
    m_stillMs = 0;
    // Closed, it is done with: the next showing is placed afresh.
    connect(popover, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            stop();
    });
    m_timer.start(intervalMs);
}

void PopoverFollower::stop()
{
    m_timer.stop();
    if (m_popover)
        disconnect(m_popover, nullptr, this, nullptr);
    m_popover.clear();
}

void PopoverFollower::look()
{
    if (!m_popover || !m_popover->isShown() || m_popover->isTouched()) {
        stop();
        return;
    }
    m_followedMs += intervalMs;
    const std::optional<QRect> place = m_iconPlace();
    if (place && place != m_shownFor) {
        m_stillMs = 0;
        m_shownFor = place;
        const QPoint at = m_position(*place);
        qCDebug(lcShell) << "the tray moved the icon to" << *place << "; the popover follows to" << at;
        m_popover->moveTo(at);
    } else {
        // Only an icon on a panel, under the popover, counts as still.
        m_stillMs = place ? m_stillMs + intervalMs : 0;
    }
    // For example, an icon that stays put for 100 looks of 100 ms reaches settledAfterMs, and 1200
    // looks reach followAtMostMs whatever the icon does.
    if (m_stillMs >= settledAfterMs || m_followedMs >= followAtMostMs) {
        qCDebug(lcShell) << "the popover stops following the icon after" << m_followedMs << "ms";
        stop();
    }
}
