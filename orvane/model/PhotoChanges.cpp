/*
 * Routes the database's commit notices to watchers of single photos. The constructor connects once
 * to RealmManager::changed. watch() files each watcher in two maps kept in step: watcher to its
 * watch, and photo id to its watchers. dispatch() looks up only the ids a commit names, and a
 * watcher's destruction removes its watch.
 */
#include "PhotoChanges.h"

#include "RealmManager.h"


PhotoChanges::PhotoChanges(RealmManager *realm)
    : QObject(realm)
{
    connect(realm, &RealmManager::changed, this, &PhotoChanges::dispatch);
}

PhotoChanges *PhotoChanges::of(RealmManager *realm)
{
    // Looking for a direct child keeps one instance per database, and making the database its
    // parent makes the database its owner.
    if (auto *existing = realm->findChild<PhotoChanges *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new PhotoChanges(realm);
}

void PhotoChanges::watch(QObject *watcher, const QString &id, std::function<void()> changed)
{
    if (!watcher)
        return;
    // The earlier watch is dropped first, so each watcher has at most one entry in both maps.
    unwatch(watcher);
    // m_followed keeps a watcher that watches again from getting a second destroyed connection.
    if (!m_followed.contains(watcher)) {
        m_followed.insert(watcher);
        connect(watcher, &QObject::destroyed, this, [this, watcher] {
            unwatch(watcher);
            m_followed.remove(watcher);
        });
    }
    m_watches.insert(watcher, {id, std::move(changed)});
    m_watchersOfId.insert(id, watcher);
}

void PhotoChanges::unwatch(QObject *watcher)
{
    const auto found = m_watches.constFind(watcher);
    if (found == m_watches.cend())
        return;
    m_watchersOfId.remove(found->id, watcher);
    m_watches.erase(found);
}

void PhotoChanges::dispatch(const QString &typeName, const QStringList &ids)
{
    if (typeName != u"Photo")
        return;
    for (const QString &id : ids) {
        // A watcher's call may watch, unwatch or delete watchers: work on a copy, checking each
        // one is still watching this photo when its turn comes.
        const QList<QObject *> watchers = m_watchersOfId.values(id);
        for (QObject *watcher : watchers) {
            const auto found = m_watches.constFind(watcher);
            if (found == m_watches.cend() || found->id != id)
                continue;
            // The function is copied before the call, because the call may unwatch this watcher
            // and so erase the stored function while it runs.
            const std::function<void()> changed = found->changed;
            changed();
        }
    }
}
