/*
 * Keeps what one list's page shows apart from any page: scroll offset, the wallpaper strip and the
 * appearance count. The constructor seeds the last seen refresh stamp from the feed, so a stamp
 * that exists already never scrolls. It then ties the feed's new stamps to refreshStamped and list
 * or preference changes to updateStrip, and computes the strip once.
 */
#include "PhotoListViewState.h"

#include "DesktopImageManager.h"
#include "ExpandListModel.h"
#include "ListsManager.h"
#include "PhotosManager.h"
#include "Preferences.h"
#include "WebCardAddresses.h"

PhotoListViewState::PhotoListViewState(const QString &listId, PhotosManager *feed, QObject *parent)
    : QObject(parent)
    , m_listId(listId)
    , m_feed(feed)
    , m_lists(ListsManager::shared())
    , m_prefs(Preferences::shared())
    , m_seenRefreshAt(feed->lastRefreshAt())
    , m_webCardAddresses(new WebCardAddresses(this))
{
    connect(feed, &PhotosManager::lastRefreshAtChanged, this, &PhotoListViewState::refreshStamped);
    connect(m_lists, &ListsManager::listsChanged, this, &PhotoListViewState::updateStrip);
    connect(m_prefs, &Preferences::isRandomWallpaperChanged, this, &PhotoListViewState::updateStrip);
    updateStrip();
}

ExpandListModel *PhotoListViewState::strip() const
{
    return m_strip;
}

void PhotoListViewState::updateStrip()
{
    // The strip belongs only to the first of the lists; a missing lists or preferences singleton,
    // or an empty list, means no strip.
    const bool first = m_lists && !m_lists->lists().isEmpty() && m_lists->lists().constFirst()->id() == m_listId;
    const bool shows = first && m_prefs && m_prefs->isRandomWallpaper();
    if (shows == m_showsStrip)
        return;
    m_showsStrip = shows;
    if (shows) {
        // The strip removed before stays until now: its view may still be on its way out.
        if (m_strip)
            m_strip->deleteLater();
        m_strip = new ExpandListModel(this);
        DesktopImageManager *engine = DesktopImageManager::shared();
        m_strip->setLatestRandomPhotoIds(engine->latestRandomPhotoIds());
        connect(engine, &DesktopImageManager::latestRandomPhotoIdsChanged, m_strip,
                [strip = m_strip.data(), engine] { strip->setLatestRandomPhotoIds(engine->latestRandomPhotoIds()); });
        emit stripChanged();
    } else {
        // Reached only after the strip was placed, so m_strip was made then; it is hidden, not
        // deleted, until the next placing.
        m_strip->setShown(false);
    }
    emit showsStripChanged();
}

void PhotoListViewState::setContentOffset(qreal offset)
{
    offset = std::max<qreal>(0, offset);
    // Shifting both by 1 lets qFuzzyCompare, which treats nothing near zero as equal, match
    // offsets such as 0 and 1e-13.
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
    // Resetting here, also with no page, makes the next page start at its top.
    setContentOffset(0);
    emit refreshed();
}

bool PhotoListViewState::noteFirstAppearance()
{
    // The count only goes from 0 to 1; later calls return false without a signal.
    if (didAppear())
        return false;
    ++m_appearCount;
    emit appearCountChanged();
    return true;
}
