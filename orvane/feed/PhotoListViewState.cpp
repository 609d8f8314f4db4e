#include "PhotoListViewState.h"

#include "PhotosManager.h"

PhotoListViewState::PhotoListViewState(PhotosManager *feed, QObject *parent)
    : QObject(parent)
    , m_feed(feed)
    , m_seenRefreshAt(feed->lastRefreshAt())
{
    connect(feed, &PhotosManager::lastRefreshAtChanged, this, &PhotoListViewState::refreshStamped);
}

void PhotoListViewState::setContentOffset(qreal offset)
{
    offset = std::max<qreal>(0, offset);
    if (qFuzzyCompare(1 + offset, 1 + m_contentOffset))
        return;
    m_contentOffset = offset;
    emit contentOffsetChanged();
}

void PhotoListViewState::refreshStamped()
{
    // The feed announces every stamp; one equal to the last (the same second) does not scroll.
    const std::optional<qint64> at = m_feed->lastRefreshAt();
    if (at == m_seenRefreshAt)
        return;
    m_seenRefreshAt = at;
    setContentOffset(0);
    emit refreshed();
}
