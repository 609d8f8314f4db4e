#include "EventStream.h"

#include "Dispatch.h"
#include "OwnFileChanges.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t itemEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr uint32_t selfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
// What a folder above a missing root is watched for: the root's path coming back, or the folder
// itself going (then the wait moves up).
constexpr uint32_t parentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | selfEvents | IN_MASK_ADD;

using ItemStat = EventStream::ItemStat;

std::optional<ItemStat> statOf(const QString &path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return ItemStat{quint32(st.st_mode), quint32(st.st_uid), quint32(st.st_gid), quint64(st.st_nlink), ns(st.st_mtim)};
}

// The item-kind bits of an item as it is now, or, once it has gone, as it was last seen. A file
// with more than one name is a hard link.
quint32 itemKind(const std::optional<ItemStat> &now, const std::optional<ItemStat> &was, bool isDir)
{
    const std::optional<ItemStat> &item = now ? now : was;
    if (!item)
        return isDir ? FileEventFlags::ItemIsDir : FileEventFlags::ItemIsFile;
    if (S_ISLNK(item->mode))
        return FileEventFlags::ItemIsSymlink;
    if (S_ISDIR(item->mode))
        return FileEventFlags::ItemIsDir;
    return FileEventFlags::ItemIsFile | (item->links > 1 ? FileEventFlags::ItemIsHardlink : 0);
}

// What an attribute change changed, from the item before and after: the owner or group, the
// inode's own metadata (mode, links, modification time), or, when none of these moved, an
// extended attribute. The access time is left out: every read moves it without an event (only
// setting it alone would then read as an extended attribute). Without an earlier look it can
// only be the inode's metadata.
quint32 attributeChange(const std::optional<ItemStat> &now, const std::optional<ItemStat> &was)
{
    if (!now || !was)
        return FileEventFlags::ItemInodeMetaMod;
    quint32 flags = 0;
    if (now->owner != was->owner || now->group != was->group)
        flags |= FileEventFlags::ItemChangeOwner;
    if (now->mode != was->mode || now->links != was->links || now->modifiedNs != was->modifiedNs)
        flags |= FileEventFlags::ItemInodeMetaMod;
    return flags ? flags : quint32(FileEventFlags::ItemXattrMod);
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

EventStream::EventStream(const QStringList &paths, quint32 creationFlags, double latency,
                         FileSystemWatcher::Handler handler, QObject *parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_paths(paths)
    , m_flags(creationFlags)
    , m_latency(latency)
    , m_handler(std::move(handler))
{
}

EventStream::~EventStream()
{
    stop();
}

bool EventStream::create()
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return m_fd >= 0;
}

bool EventStream::start()
{
    for (const QString &root : m_paths) {
        if (!addTree(root, true, false))
            return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &EventStream::readEvents);
    // inotify has no event for a mount below a folder; the mount table says when it changes.
    m_mountsFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mountsFd >= 0) {
        m_mounts = mountsBelowRoots();
        m_mountsNotifier = std::make_unique<QSocketNotifier>(m_mountsFd, QSocketNotifier::Exception);
        connect(m_mountsNotifier.get(), &QSocketNotifier::activated, this, &EventStream::readMounts);
    }
    return true;
}

void EventStream::stop()
{
    m_notifier.reset();
    m_mountsNotifier.reset();
    if (m_mountsFd >= 0)
        close(m_mountsFd);
    m_mountsFd = -1;
    m_mounts.clear();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (m_timer)
        Scheduler::shared()->cancel(m_timer);
    m_timer = 0;
    m_pending.clear();
    m_pendingIndex.clear();
    m_items.clear();
    m_dirs.clear();
    m_roots.clear();
    m_parents.clear();
    m_missingRoots.clear();
}

bool EventStream::addTree(const QString &dir, bool isRoot, bool reportContents)
{
    // Below the roots, links are not followed: a link to a folder is an item, not a subtree.
    const uint32_t mask = itemEvents | selfEvents | (isRoot ? 0 : IN_ONLYDIR | IN_DONT_FOLLOW);
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), mask);
    if (wd < 0)
        return !isRoot; // a subfolder gone already is no failure
    m_dirs.insert(wd, dir);
    if (isRoot) {
        m_roots.insert(wd, dir);
        look(dir);
    }
    const bool recursive = !(m_flags & FileSystemWatcher::directItemsOnly);
    // Every item is looked at once, so that a later attribute change can be told apart.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        const std::optional<ItemStat> now = look(path);
        if (reportContents)
            note(path, FileEventFlags::ItemCreated | itemKind(now, std::nullopt, entry.isDir()));
        if (recursive && entry.isDir() && !entry.isSymLink())
            addTree(path, false, reportContents);
    }
    return true;
}

// The root's watch (which would follow a moved folder to its new place) and every watch below it
// end; the root's path is waited for.
void EventStream::rootGone(int wd)
{
    const QString root = m_roots.take(wd);
    if (root.isEmpty())
        return;
    if (m_flags & FileSystemWatcher::watchRoot)
        note(root, FileEventFlags::RootChanged);
    if (m_dirs.remove(wd) && !m_parents.contains(wd))
        inotify_rm_watch(m_fd, wd);
    dropTree(root);
    if (!m_missingRoots.contains(root))
        m_missingRoots << root;
    watchMissingRoots();
}

// Every missing root that is a folder again is watched again (what it holds is reported as
// created); the others wait on their nearest existing parent folder.
void EventStream::watchMissingRoots()
{
    QSet<QString> parentsWanted;
    for (auto it = m_missingRoots.begin(); it != m_missingRoots.end();) {
        const QString root = *it;
        if (QFileInfo(root).isDir() && addTree(root, true, true)) {
            if (m_flags & FileSystemWatcher::watchRoot)
                note(root, FileEventFlags::RootChanged);
            it = m_missingRoots.erase(it);
            continue;
        }
        QString parent = parentOf(root);
        while (!QFileInfo(parent).isDir() && parent != parentOf(parent))
            parent = parentOf(parent);
        parentsWanted.insert(parent);
        ++it;
    }
    // Parent watches no longer wanted end, unless the folder is also watched as part of a tree.
    for (auto it = m_parents.begin(); it != m_parents.end();) {
        if (parentsWanted.contains(it.value())) {
            parentsWanted.remove(it.value());
            ++it;
            continue;
        }
        if (!m_dirs.contains(it.key()))
            inotify_rm_watch(m_fd, it.key());
        it = m_parents.erase(it);
    }
    for (const QString &parent : std::as_const(parentsWanted)) {
        // Added to, not replacing, what a tree watch of the same folder already asks for.
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(parent).constData(), parentEvents);
        if (wd >= 0)
            m_parents.insert(wd, parent);
    }
}

void EventStream::dropTree(const QString &dir)
{
    const QString below = dir + u'/';
    for (auto it = m_items.begin(); it != m_items.end();)
        it = it.key().startsWith(below) ? m_items.erase(it) : std::next(it);
    for (auto it = m_dirs.begin(); it != m_dirs.end();) {
        if (!m_roots.contains(it.key()) && (it.value() == dir || it.value().startsWith(below))) {
            inotify_rm_watch(m_fd, it.key());
            it = m_dirs.erase(it);
        } else {
            ++it;
        }
    }
}

void EventStream::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    bool any = false;
    for (;;) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            any = true;
            if (e->mask & IN_Q_OVERFLOW) {
                for (const QString &root : std::as_const(m_paths))
                    note(root, FileEventFlags::MustScanSubDirs | FileEventFlags::KernelDropped);
                continue;
            }
            if (m_parents.contains(e->wd)) {
                if (e->mask & (selfEvents | IN_IGNORED)) {
                    if (!m_dirs.contains(e->wd))
                        inotify_rm_watch(m_fd, e->wd);
                    m_parents.remove(e->wd);
                }
                watchMissingRoots();
                if (!m_dirs.contains(e->wd))
                    continue;
            }
            const QString dir = m_dirs.value(e->wd);
            if (e->mask & IN_IGNORED) {
                if (m_roots.contains(e->wd))
                    rootGone(e->wd); // unmounted, or gone without a word before
                m_dirs.remove(e->wd);
                continue;
            }
            if (dir.isEmpty())
                continue;
            if (e->mask & selfEvents) {
                if (m_roots.contains(e->wd))
                    rootGone(e->wd);
                continue;
            }
            if (e->mask & IN_UNMOUNT) {
                note(dir, FileEventFlags::Unmount);
                continue;
            }
            const QString path = e->len ? dir + u'/' + QFile::decodeName(e->name) : dir;
            const bool isDir = e->mask & IN_ISDIR;
            const auto known = m_items.constFind(path);
            const std::optional<ItemStat> was = known != m_items.cend() ? std::optional(*known) : std::nullopt;
            const std::optional<ItemStat> now = look(path);
            quint32 flags = itemKind(now, was, isDir);
            if (e->mask & IN_CREATE)
                flags |= FileEventFlags::ItemCreated;
            if (e->mask & IN_DELETE)
                flags |= FileEventFlags::ItemRemoved;
            if (e->mask & (IN_MOVED_FROM | IN_MOVED_TO))
                flags |= FileEventFlags::ItemRenamed;
            if (e->mask & IN_CLOSE_WRITE)
                flags |= FileEventFlags::ItemModified;
            if (e->mask & IN_ATTRIB)
                flags |= attributeChange(now, was);
            const bool recursive = !(m_flags & FileSystemWatcher::directItemsOnly);
            if (recursive && isDir && (e->mask & IN_MOVED_FROM))
                dropTree(path);
            note(path, flags);
            // A new folder is watched at once; what appeared in it before that is reported.
            if (recursive && isDir && (e->mask & (IN_CREATE | IN_MOVED_TO)))
                addTree(path, false, true);
        }
    }
    if (any)
        batchReady();
}

// The mount points the table names below a root: any depth, or directly inside it with
// `directItemsOnly`.
QSet<QString> EventStream::mountsBelowRoots()
{
    QByteArray table;
    char buffer[16 * 1024];
    if (lseek(m_mountsFd, 0, SEEK_SET) != 0)
        return m_mounts;
    for (ssize_t n; (n = read(m_mountsFd, buffer, sizeof buffer)) > 0;)
        table.append(buffer, n);
    const bool directOnly = m_flags & FileSystemWatcher::directItemsOnly;
    QSet<QString> mounts;
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        // Blanks, tabs, newlines and backslashes in the path are written as octal escapes.
        QByteArray path = fields.at(4);
        for (qsizetype at = path.indexOf('\\'); at >= 0 && at + 3 < path.size(); at = path.indexOf('\\', at + 1))
            path.replace(at, 4, QByteArray(1, char(path.mid(at + 1, 3).toInt(nullptr, 8))));
        const QString point = QFile::decodeName(path);
        for (const QString &root : std::as_const(m_paths)) {
            const QString clean = QDir::cleanPath(root);
            if (point.startsWith(clean + u'/') && (!directOnly || parentOf(point) == clean))
                mounts.insert(point);
        }
    }
    return mounts;
}

void EventStream::readMounts()
{
    const QSet<QString> now = mountsBelowRoots();
    if (now == m_mounts)
        return;
    for (const QString &point : now - m_mounts)
        note(point, FileEventFlags::Mount | FileEventFlags::ItemIsDir);
    for (const QString &point : m_mounts - now)
        note(point, FileEventFlags::Unmount | FileEventFlags::ItemIsDir);
    m_mounts = now;
    batchReady();
}

std::optional<EventStream::ItemStat> EventStream::look(const QString &path)
{
    const std::optional<ItemStat> now = statOf(path);
    if (now)
        m_items.insert(path, *now);
    else
        m_items.remove(path);
    return now;
}

void EventStream::note(const QString &path, quint32 flags)
{
    flags &= ~quint32(FileEventFlags::OwnEvent);
    if (OwnFileChanges::isOwn(path))
        flags |= FileEventFlags::OwnEvent;
    QString target = path;
    // Without per-file events, only the folder that changed is named, with no flags but whose
    // change it was.
    if (!(m_flags & FileSystemWatcher::fileEvents)
        && !(flags & (FileEventFlags::MustScanSubDirs | FileEventFlags::RootChanged | FileEventFlags::Mount
                      | FileEventFlags::Unmount))) {
        target = parentOf(path);
        flags &= FileEventFlags::OwnEvent;
    }
    const auto it = m_pendingIndex.constFind(target);
    if (it != m_pendingIndex.cend()) {
        // One entry per path: it is our own only when every change merged into it was.
        FileSystemEvent &e = m_pending[*it];
        const quint32 own = e.rawFlags() & flags & FileEventFlags::OwnEvent;
        e = FileSystemEvent::make(target, ((e.rawFlags() | flags) & ~quint32(FileEventFlags::OwnEvent)) | own);
        return;
    }
    m_pendingIndex.insert(target, m_pending.size());
    m_pending << FileSystemEvent::make(target, flags);
}

void EventStream::batchReady()
{
    if (m_latency <= 0) {
        deliver();
        return;
    }
    if (m_timer)
        return; // the batch goes out when the running latency ends
    if (m_flags & FileSystemWatcher::noDefer)
        deliver(); // the first event after a quiet spell goes at once
    m_timer = Dispatch::after(qint64(m_latency * 1000), this, [this] { endOfLatency(); });
}

void EventStream::endOfLatency()
{
    m_timer = 0;
    if (m_pending.isEmpty())
        return;
    deliver();
    if (m_flags & FileSystemWatcher::noDefer) // still busy: stay deferred for another spell
        m_timer = Dispatch::after(qint64(m_latency * 1000), this, [this] { endOfLatency(); });
}

void EventStream::deliver()
{
    if (m_pending.isEmpty())
        return;
    QList<FileSystemEvent> batch = std::exchange(m_pending, {});
    m_pendingIndex.clear();
    if (m_flags & FileSystemWatcher::ignoreSelf) {
        batch.removeIf([](const FileSystemEvent &e) { return e.isOurOwnEvent(); });
        if (batch.isEmpty())
            return;
    }
    const auto handler = m_handler; // the handler may end this watch
    handler(batch);
}
