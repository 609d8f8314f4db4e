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
    stop();
    if (!popover || !popover->isShown())
        return;
    m_popover = popover;
    m_shownFor = shownFor;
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
    const std::optional<QRect> place = m_iconPlace();
    if (!place || place == m_shownFor)
        return;
    m_shownFor = place;
    const QPoint at = m_position(*place);
    qCDebug(lcShell) << "the tray moved the icon to" << *place << "; the popover follows to" << at;
    m_popover->moveTo(at);
}
