/*
 * Holds the popover's shown flag, notifying on each change and logging an appearance only when it
 * turns true.
 */
#include "ContentViewModel.h"

#include "Analytics.h"

ContentViewModel::ContentViewModel(QObject *parent)
    : QObject(parent)
{
}

void ContentViewModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (shown)
        Analytics::logEvent(QStringLiteral("popover_appear"));
}
