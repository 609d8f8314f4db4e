/*
 * Keeps the photo lists for views and the current list id, loaded from the database at
 * construction and replaced by network fetches. refresh rate-limits and stamps the hourly fetch,
 * fetchNow sends it, and applyFetchedLists publishes the result, picks a current list and rewrites
 * the stored lists. freshenCurrentList asks the current list's feed to fetch when its last request
 * is old. Every setter returns early on an unchanged value, so signals fire only on change.
 */
#include "ListsManager.h"

#include "AppNotificationCenter.h"
#include "Clock.h"
#include "Logging.h"
#include "Network.h"
#include "PhotosManagers.h"
#include "RealmManager.h"
#include "Shared.h"

#include <QJSEngine>
#include <QPointer>

#include <algorithm>

namespace {

// Unmanaged copies, stable-sorted by ascending position.
QList<ListPtr> sortedCopies(const QList<ListPtr> &lists)
{
    QList<ListPtr> copies;
    copies.reserve(lists.size());
    for (const ListPtr &l : lists)
        copies << LIST::make(l->id(), l->name(), l->type(), l->link(), l->position());
    // Stable, so lists sharing a position keep their fetched or stored order.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const ListPtr &a, const ListPtr &b) { return a->position() < b->position(); });
    return copies;
}

} // namespace

ListsManager *ListsManager::shared()
{
    // The factory builds the manager with the shared RealmManager.
    return Shared<ListsManager>::instance([] { return std::make_unique<ListsManager>(RealmManager::shared()); });
}

ListsManager *ListsManager::create(QQmlEngine *, QJSEngine *)
{
    ListsManager *m = shared();
    // QML must not delete the shared object when its engine goes away.
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

ListsManager::ListsManager(RealmManager *realm, QObject *parent)
    : QObject(parent)
    , m_realm(realm)
{
    AppNotificationCenter::shared()->observe(QString::fromLatin1(NotificationName::ListsShouldRefresh), this,
                                             [this](const QVariantMap &) { refresh(); });
    m_lists = sortedCopies(m_realm->objects<LIST>());
    if (!m_lists.isEmpty())
        m_currentListId = m_lists.constFirst()->id();
}

void ListsManager::setCurrentListId(const QString &id)
{
    if (m_currentListId == id)
        return;
    m_currentListId = id;
    emit currentListIdChanged();
}

void ListsManager::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ListsManager::setCurrent(ListPtr list)
{
    // Compares the pointers, not the lists' contents.
    if (m_current == list)
        return;
    m_current = std::move(list);
    emit currentChanged();
}

QVariantMap ListsManager::valueOf(const LIST &list)
{
    return {{QStringLiteral("id"), list.id()},
            {QStringLiteral("name"), list.name()},
            {QStringLiteral("type"), list.type()},
            {QStringLiteral("link"), list.link()},
            {QStringLiteral("position"), list.position()}};
}

QVariantList ListsManager::listValues() const
{
    QVariantList out;
    for (const ListPtr &l : m_lists)
        out << valueOf(*l);
    return out;
}

QVariant ListsManager::currentValue() const
{
    return m_current ? QVariant(valueOf(*m_current)) : QVariant();
}

void ListsManager::refresh()
{
    const Clock *clock = Clock::shared();
    // The stamp is taken before the answer arrives, so a failed fetch still waits an hour unless
    // fetchNow is called.
    if (!clock->hasElapsed(m_lastFetchAt, refreshIntervalSeconds))
        return;
    // A running fetch is left to finish, and the stamp stays as it was.
    if (m_loading)
        return;
    m_lastFetchAt = clock->now();
    fetchNow();
}

void ListsManager::fetchNow()
{
    setLoading(true);
    // The callback does nothing if the manager is gone when the answer arrives.
    QPointer<ListsManager> self(this);
    Network::fetchLists(0, false, [self](const std::optional<QList<ListPtr>> &lists) {
        if (self)
            self->applyFetchedLists(lists);
    });
}

void ListsManager::freshenCurrentList()
{
    // Without a known list there is no feed to freshen (and no list "" to ask for).
    if (m_currentListId.isEmpty())
        return;
    PhotosManager *feed = PhotosManagers::shared()->manager(m_currentListId);
    const std::optional<qint64> last = feed->lastFetchedAt();
    // A feed that has never fetched has no stamp and fetches at once.
    if (last && !Clock::shared()->hasElapsed(*last, freshenIntervalSeconds))
        return;
    feed->fetch(false);
}

void ListsManager::applyFetchedLists(const std::optional<QList<ListPtr>> &fetched)
{
    // Nothing replaces the shown or stored lists, so a failed or empty answer cannot leave the
    // tabs empty.
    if (!fetched || fetched->isEmpty()) {
        setLoading(false);
        return;
    }
    m_lists = sortedCopies(*fetched);
    emit listsChanged();
    // If the current id is no longer among the fetched lists, it becomes the first list by
    // position.
    const bool currentStays = std::any_of(m_lists.cbegin(), m_lists.cend(),
                                          [this](const ListPtr &l) { return l->id() == m_currentListId; });
    if (!currentStays)
        setCurrentListId(m_lists.constFirst()->id());

    // One transaction: a failure leaves the lists stored before, never none at all.
    const bool stored = m_realm->write([&] {
        LIST::deleteAll(m_realm);
        for (const ListPtr &list : *fetched) {
            if (!list->isManaged())
                m_realm->add(list);
        }
    });
    // The shown lists are already replaced at this point, so only the stored copy lags behind.
    if (!stored)
        qCWarning(lcDb) << "DB: the fetched lists were not stored; the stored lists stay as they were";
    setLoading(false);
}
