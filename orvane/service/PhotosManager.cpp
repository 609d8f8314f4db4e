/*
 * Runs one list's feed. fetch and setFiltersAndRefetch start requests. send stamps the times and
 * raises loading before calling the network, and its callback hands the page to pageArrived and
 * then to finishLoading. Two counters tie answers to requests: m_query is bumped on each filter
 * change, so an answer to an older query is dropped and refetchWhenAllowed is retried; m_request
 * lets finishLoading act only for the latest request. A pending refetch waits for m_inFlight to
 * clear and for the throttle, using a Dispatch::after timer.
 */
#include "PhotosManager.h"

#include "Analytics.h"
#include "Clock.h"
#include "Dispatch.h"
#include "Network.h"

#include <QPointer>

#include <algorithm>

namespace {

// The minimum gap, in whole seconds, between two requests, checked against m_lastFetchedAt through
// Clock::hasElapsed.
constexpr qint64 throttleSeconds = 1;
// This is the distance of the anchor from the end of the list: with 10 photos, the anchor is the
// photo at index 7.
constexpr qsizetype anchorFromEnd = 3;

template <typename T>
bool assign(std::optional<T> &field, const std::optional<T> &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

PhotosManager::PhotosManager(const QString &listId, QObject *parent)
    : QObject(parent)
    , m_listId(listId)
    , m_model(new PhotoListModel(this))
{
}

void PhotosManager::setFilters(const QVariantMap &filters)
{
    if (m_filters == filters)
        return;
    m_filters = filters;
    emit filtersChanged();
}

void PhotosManager::setLastRefreshAt(std::optional<qint64> at)
{
    m_lastRefreshAt = at;
    emit lastRefreshAtChanged();
}

QVariant PhotosManager::lastRefreshAtValue() const
{
    return m_lastRefreshAt ? QVariant::fromValue(*m_lastRefreshAt) : QVariant();
}

void PhotosManager::setLastRefreshAtValue(const QVariant &at)
{
    bool ok = false;
    const qint64 seconds = at.toLongLong(&ok);
    // A null, invalid or non-numeric value clears the time. For example, 42 sets second 42, while
    // "abc" sets none.
    setLastRefreshAt(at.isValid() && !at.isNull() && ok ? std::optional<qint64>(seconds) : std::nullopt);
}

QVariant PhotosManager::lastFetchedAtValue() const
{
    return m_lastFetchedAt ? QVariant::fromValue(*m_lastFetchedAt) : QVariant();
}

void PhotosManager::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void PhotosManager::fetch(bool more)
{
    const Clock *clock = Clock::shared();
    // The throttle is tested first, then loading, then the cursor. A refusal at any of these
    // changes no state.
    if (m_lastFetchedAt && !clock->hasElapsed(*m_lastFetchedAt, throttleSeconds))
        return;
    if (m_loading)
        return;
    if (more && !m_after)
        return;
    send(more);
}

void PhotosManager::send(bool more)
{
    const qint64 now = Clock::shared()->now();
    // A first page is what a pending refetch waits for, so sending one clears the pending flag and
    // cancels any scheduled retry.
    if (!more) {
        // This first page is the one a pending refetch waited for.
        m_refetchPending = false;
        if (m_refetchTask) {
            Scheduler::shared()->cancel(m_refetchTask);
            m_refetchTask = 0;
        }
        // lastRefreshAt is only stamped for first pages, so loading more pages never triggers the
        // scroll back to the top.
        setLastRefreshAt(now);
    }
    m_lastFetchedAt = now;
    emit lastFetchedAtChanged();
    setLoading(true);
    m_inFlight = true;

    // QPointer makes an answer that arrives after the manager is destroyed do nothing.
    QPointer<PhotosManager> self(this);
    // The query, request serial and filters are captured at send time. The answer is therefore
    // judged against the query it was sent for, and m_shownFilters records the filters that were
    // actually requested.
    const quint64 query = m_query;
    const quint64 request = ++m_request;
    const QVariantMap filters = m_filters;
    Network::fetchPhotos(0, std::nullopt, more ? m_after : std::nullopt, m_listId, filters,
                         [self, more, query, request, filters](const std::optional<QList<PhotoPtr>> &photos,
                                             const std::optional<QString> &after, const std::optional<QString> &before) {
                             if (!self)
                                 return;
                             self->m_inFlight = false;
                             // m_inFlight is cleared before this check, so refetchWhenAllowed can
                             // now send the pending first page. finishLoading is skipped, so
                             // loading stays on for the new query.
                             if (query != self->m_query) {
                                 self->refetchWhenAllowed();
                                 return;
                             }
                             self->pageArrived(more, filters, photos, after, before);
                             // pageArrived runs before finishLoading, so the photos and cursors
                             // are published before loading can clear.
                             self->finishLoading(request);
                         });
}

void PhotosManager::setFiltersAndRefetch(const QVariantMap &filters)
{
    setFilters(filters);
    // Bumping m_query turns any answer still in flight into a stale one.
    ++m_query;
    if (assign(m_after, std::optional<QString>()))
        emit afterChanged();
    if (assign(m_before, std::optional<QString>()))
        emit beforeChanged();
    if (assign(m_anchor, std::optional<QString>()))
        emit anchorChanged();
    // Both the pending flag and loading are set before trying to refetch, and finishLoading keeps
    // loading on while the flag stays set.
    m_refetchPending = true;
    setLoading(true);
    refetchWhenAllowed();
}

void PhotosManager::refetchWhenAllowed()
{
    // It returns when nothing is pending, when a request is in flight (its callback retries), or
    // when a timer is already set, which avoids starting two timers.
    if (!m_refetchPending || m_inFlight || m_refetchTask)
        return;
    const Clock *clock = Clock::shared();
    if (m_lastFetchedAt && !clock->hasElapsed(*m_lastFetchedAt, throttleSeconds)) {
        // now() rounds half away from zero, so the next second begins 500 ms before it is full.
        const qint64 wait = std::max<qint64>(0, (*m_lastFetchedAt + throttleSeconds) * 1000 - 500 - clock->nowMs());
        m_refetchTask = Dispatch::after(wait, this, [this] {
            // The task id is cleared first, so the retry does not see its own timer and return
            // early.
            m_refetchTask = 0;
            refetchWhenAllowed();
        });
        return;
    }
    send(false);
}

void PhotosManager::pageArrived(bool more, const QVariantMap &filters, const std::optional<QList<PhotoPtr>> &photos,
                                const std::optional<QString> &after, const std::optional<QString> &before)
{
    // The model is cleared only for a first page that is empty or failed, whose filters differ
    // from those on show, while photos are still displayed.
    if (!more && (!photos || photos->isEmpty()) && filters != m_shownFilters && !m_model->photos().isEmpty()) {
        // The photos on show belong to other filters: the new filters' result is shown as it is,
        // empty (or failed) included, never the old photos under the new choice.
        m_model->replace({});
        emit photosChanged();
    }
    // Every first page, even an empty one, records its filters as the ones on show.
    if (!more)
        m_shownFilters = filters;
    // An empty or failed page leaves the photos and both cursors untouched. A failed "more" keeps
    // the list, and so does a failed first page under unchanged filters.
    if (photos && !photos->isEmpty()) {
        if (more) {
            Analytics::logEvent(QStringLiteral("fetched_more_photos"));
            m_model->append(*photos);
        } else {
            Analytics::logEvent(QStringLiteral("fetched_photos"));
            m_model->replace(*photos);
        }
        emit photosChanged();
        if (assign(m_after, after))
            emit afterChanged();
        if (assign(m_before, before))
            emit beforeChanged();
    }
    updateAnchor();
}

void PhotosManager::updateAnchor()
{
    const QList<PhotoPtr> &list = photos();
    // More than three photos are required, so the anchor is never the first photo of the list.
    if (list.isEmpty() || !m_after || list.size() <= anchorFromEnd)
        return;
    // Example: with 25 photos and an after cursor, the anchor becomes the id at index 22.
    if (assign(m_anchor, std::optional<QString>(list.at(list.size() - anchorFromEnd)->id())))
        emit anchorChanged();
}

void PhotosManager::finishLoading(quint64 request)
{
    Dispatch::main(this, [this, request] {
        // m_request is read when the deferred call runs, not when it is queued, so a request sent
        // in between keeps loading on.
        if (request == m_request && !m_refetchPending)
            setLoading(false);
    });
}
