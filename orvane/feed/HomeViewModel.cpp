/*
 * Reduces ListsManager's lists and loading flag to one of three page states, re-evaluated on each
 * change and once at construction.
 */
#include "HomeViewModel.h"

#include "ListsManager.h"

HomeViewModel::HomeViewModel(QObject *parent)
    : QObject(parent)
    , m_lists(ListsManager::shared())
{
    connect(m_lists, &ListsManager::listsChanged, this, &HomeViewModel::update);
    connect(m_lists, &ListsManager::loadingChanged, this, &HomeViewModel::update);
    update();
}

void HomeViewModel::retryLists()
{
    if (m_lists)
        m_lists->fetchNow();
}

void HomeViewModel::update()
{
    State next = Pages;
    // Any list present shows Pages, even while loading. With none, loading gives Busy, else Retry,
    // which also covers a vanished manager.
    if (!m_lists || m_lists->lists().isEmpty())
        next = m_lists && m_lists->loading() ? Busy : Retry;
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}
