#include "PhotoListViewModel.h"

#include "ListsModel.h"
#include "PhotoListViewState.h"
#include "PhotoListViewStates.h"

#include "Analytics.h"
#include "Dispatch.h"
#include "ExternalOpener.h"
#include "ListsManager.h"
#include "PhotosManagers.h"
#include "Preferences.h"
#include "ServiceAddress.h"

PhotoListViewModel::PhotoListViewModel(QObject *parent)
    : QObject(parent)
    , m_lists(ListsManager::shared())
    , m_prefs(Preferences::shared())
{
    connect(m_lists, &ListsManager::currentListIdChanged, this, &PhotoListViewModel::fetchOnCurrentListChange);
}

void PhotoListViewModel::setListId(const QString &listId)
{
    // A page shows one list for its whole life.
    if (m_feed)
        return;
    m_listId = listId;
    m_feed = PhotosManagers::shared()->manager(listId);
    m_viewState = PhotoListViewStates::shared()->state(listId);
    connect(m_feed, &PhotosManager::photosChanged, this, &PhotoListViewModel::updateState);
    // A fetch stamps lastFetchedAt just before it sets loading: the two make one change, and
    // following the stamp alone would flash the server-busy view (and report it) for nothing.
    connect(m_feed, &PhotosManager::loadingChanged, this, &PhotoListViewModel::updateState);
    connect(m_viewState, &PhotoListViewState::refreshed, this, &PhotoListViewModel::scrollToTop);
    connect(m_viewState, &PhotoListViewState::contentOffsetChanged, this, &PhotoListViewModel::contentOffsetChanged);
    connect(m_viewState, &PhotoListViewState::showsStripChanged, this, &PhotoListViewModel::showsStripChanged);
    connect(m_viewState, &PhotoListViewState::stripChanged, this, &PhotoListViewModel::stripChanged);
    connect(m_viewState, &PhotoListViewState::appearCountChanged, this, &PhotoListViewModel::appearCountChanged);
    emit feedChanged();
    emit showsStripChanged();
    emit stripChanged();
    emit appearCountChanged();
    updateState();
}

bool PhotoListViewModel::showsStrip() const
{
    return m_viewState && m_viewState->showsStrip();
}

ExpandListModel *PhotoListViewModel::strip() const
{
    return m_viewState ? m_viewState->strip() : nullptr;
}

WebCardAddresses *PhotoListViewModel::webCardAddresses() const
{
    return m_viewState ? m_viewState->webCardAddresses() : nullptr;
}

qreal PhotoListViewModel::contentOffset() const
{
    return m_viewState ? m_viewState->contentOffset() : 0;
}

void PhotoListViewModel::setContentOffset(qreal offset)
{
    if (m_viewState)
        m_viewState->setContentOffset(offset);
}

void PhotoListViewModel::setEndMarkerVisible(bool visible)
{
    if (visible == m_endMarkerVisible)
        return;
    m_endMarkerVisible = visible;
    emit endMarkerVisibleChanged();
    if (visible)
        loadMoreAtEnd();
}

bool PhotoListViewModel::isWebEntry(const QString &type)
{
    // Feed entries and lists name web pages alike.
    return ListsModel::pageKind(type) == ListsModel::WebPage;
}

bool PhotoListViewModel::isCurrent() const
{
    return m_lists && m_lists->currentListId() == m_listId;
}

QString PhotoListViewModel::deviceId() const
{
    return m_prefs ? m_prefs->deviceId() : QString();
}

int PhotoListViewModel::appearCount() const
{
    return m_viewState ? m_viewState->appearCount() : 0;
}

void PhotoListViewModel::firstAppear()
{
    if (!m_viewState)
        return;
    // A page made again over its list (the popover let its content go) has appeared before: an
    // empty feed that was fetched stays as it came back. But its list may have become current
    // while no page was there to see it, and a feed that never fetched would then stay blank.
    const bool first = m_viewState->noteFirstAppearance();
    Dispatch::after(fetchOnAppearDelayMs, this, [this, first] {
        if (first || (m_feed && !m_feed->lastFetchedAt()))
            fetchOnAppear();
    });
}

void PhotoListViewModel::fetchOnAppear()
{
    if (!m_feed || m_feed->loading() || !isCurrent() || !m_feed->photos().isEmpty())
        return;
    m_feed->fetch(false);
}

void PhotoListViewModel::fetchOnCurrentListChange()
{
    if (!m_feed || m_feed->loading() || !isCurrent())
        return;
    if (!m_feed->photos().isEmpty()) {
        m_lists->freshenCurrentList();
        return;
    }
    m_feed->fetch(false);
}

void PhotoListViewModel::loadMoreAtAnchor(const QString &photoId)
{
    // The anchor is compared as an optional text: a feed without anchor matches no card (ids
    // are never absent).
    if (m_feed && m_feed->anchor() == std::optional<QString>(photoId))
        m_feed->fetch(true);
}

void PhotoListViewModel::loadMoreAtEnd()
{
    if (m_feed && !m_feed->photos().isEmpty())
        m_feed->fetch(true);
}

void PhotoListViewModel::freshen()
{
    if (!m_feed || m_feed->loading())
        return;
    ++m_reachTop;
    emit reachTopChanged();
    Analytics::logEvent(QStringLiteral("freshen_photos"));
    m_feed->fetch(false);
}

void PhotoListViewModel::retryAfterServerBusy()
{
    Analytics::logEvent(QStringLiteral("server_busy_try_again_tap"), {{QStringLiteral("did"), deviceId()}});
    if (m_feed)
        m_feed->fetch(false);
}

void PhotoListViewModel::contactUs()
{
    ExternalOpener::shared()->openWebAddress(ServiceAddress::siteLink(QStringLiteral("feedback")));
    Analytics::logEvent(QStringLiteral("open_contact_us_from_get_photos_err"));
}

void PhotoListViewModel::updateState()
{
    State next = Photos;
    if (m_feed && m_feed->photos().isEmpty()) {
        if (m_feed->loading())
            next = Loading;
        else
            next = m_feed->lastFetchedAt() ? ServerBusy : Blank;
    }
    if (next == m_state)
        return;
    const bool before = showsServerBusy();
    m_state = next;
    emit stateChanged();
    reportServerBusyIfNew(before);
}

void PhotoListViewModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    const bool before = showsServerBusy();
    m_shown = shown;
    emit shownChanged();
    reportServerBusyIfNew(before);
}

void PhotoListViewModel::reportServerBusyIfNew(bool shownBefore)
{
    // The server-busy view reports each time it comes on screen: when the feed turns out empty
    // while the popover shows, and at each showing of the popover over an empty feed.
    if (!shownBefore && showsServerBusy())
        Analytics::logEvent(QStringLiteral("server_busy"), {{QStringLiteral("did"), deviceId()}});
}
