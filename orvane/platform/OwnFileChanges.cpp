/*
 * Records, in one global table keyed by path and guarded by a mutex, the file changes this process
 * is making or has just made. begin raises a per-path running count; done lowers it and stores the
 * item's lstat state. isOwn answers true while a change runs or while the item still matches that
 * stored state, and erases the record once it differs. Records idle past keptMs are pruned on each
 * begin, and abandon drops the record when its last running change is withdrawn.
 */
#include "OwnFileChanges.h"

#include "Clock.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <optional>
#include <sys/stat.h>

namespace {

// What an item is, as far as any change of it would show.
struct ItemState
{
    quint64 device = 0, inode = 0;
    quint32 mode = 0, owner = 0, group = 0;
    quint64 links = 0;
    qint64 size = 0, modifiedNs = 0, changedNs = 0;
    bool operator==(const ItemState &) const = default;
};

std::optional<ItemState> stateOf(const QString &path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // Nanoseconds from a timespec; both modification and status-change times are kept, so a touch
    // or chmod that leaves the size alone still shows.
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return ItemState{quint64(st.st_dev), quint64(st.st_ino), quint32(st.st_mode), quint32(st.st_uid),
                     quint32(st.st_gid), quint64(st.st_nlink), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

struct Change
{
    int running = 0;
    std::optional<ItemState> left; // as the last change left it; none: nothing there
    qint64 doneAtMs = 0;
};

QMutex mutex;
QHash<QString, Change> changes;

void forgetOldChanges(qint64 nowMs)
{
    for (auto it = changes.begin(); it != changes.end();) {
        // A record with a change running is always kept; a finished one goes after keptMs, or at
        // once if the clock reads earlier than its done time.
        if (it->running == 0 && (nowMs - it->doneAtMs > OwnFileChanges::keptMs || nowMs < it->doneAtMs))
            it = changes.erase(it);
        else
            ++it;
    }
}

} // namespace

void OwnFileChanges::begin(const QString &path)
{
    if (path.isEmpty())
        return;
    const qint64 nowMs = Clock::shared()->monotonicMs();
    QMutexLocker lock(&mutex);
    forgetOldChanges(nowMs);
    ++changes[path].running;
}

void OwnFileChanges::done(const QString &path)
{
    if (path.isEmpty())
        return;
    // The item's state is read before the lock is taken, keeping the lstat call outside it.
    const std::optional<ItemState> left = stateOf(path);
    const qint64 nowMs = Clock::shared()->monotonicMs();
    QMutexLocker lock(&mutex);
    const auto it = changes.find(path);
    // A done() with no matching begin() is ignored, so it cannot make a path count as ours.
    if (it == changes.end() || it->running == 0)
        return;
    --it->running;
    // With overlapping changes of one path, the last done() sets the state later events are
    // compared against.
    it->left = left;
    it->doneAtMs = nowMs;
}

void OwnFileChanges::abandon(const QString &path)
{
    QMutexLocker lock(&mutex);
    const auto it = changes.find(path);
    if (it == changes.end() || it->running == 0)
        return;
    // The whole record, stored state included, goes only when no other change of the path is still
    // running.
    if (--it->running == 0)
        changes.erase(it);
}

bool OwnFileChanges::isOwn(const QString &path)
{
    QMutexLocker lock(&mutex);
    const auto it = changes.find(path);
    if (it == changes.end())
        return false;
    if (it->running > 0)
        return true;
    // Two absent states compare equal: a removed item that is still absent stays ours. This lstat
    // runs under the lock.
    if (stateOf(path) == it->left)
        return true;
    changes.erase(it); // changed by someone else since: nothing of it is ours any more
    return false;
}

OwnFileChanges::Scope::Scope(const QStringList &paths)
{
    for (const QString &path : paths)
        add(path);
}

OwnFileChanges::Scope::~Scope()
{
    // Each added path gets its done() when the scope ends, in the order added.
    for (const QString &path : std::as_const(m_paths))
        done(path);
}

void OwnFileChanges::Scope::add(const QString &path)
{
    if (path.isEmpty())
        return;
    begin(path);
    m_paths << path;
}
