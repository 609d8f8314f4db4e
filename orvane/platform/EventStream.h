#pragma once

#include "FileSystemWatcher.h"
#include "Scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class QSocketNotifier;

// One watch of FileSystemWatcher: an inotify instance with a watch on every folder of its trees
// (or on the roots alone with `directItemsOnly`), read by a socket notifier on the owning thread.
// Events are gathered into batches (one entry per path, flags merged) and handed over after the
// latency. A root that goes away is waited for on its nearest existing parent and watched again
// when its path is a folder once more.
class EventStream : public QObject
{
    Q_OBJECT
public:
    // An item's metadata as last seen, to tell what an attribute change changed.
    struct ItemStat
    {
        quint32 mode = 0, owner = 0, group = 0;
        quint64 links = 0;
        qint64 modifiedNs = 0;
    };

    EventStream(const QStringList &paths, quint32 creationFlags, double latency, FileSystemWatcher::Handler handler,
                QObject *parent);
    ~EventStream() override;

    bool create();
    bool start();
    void stop();

    QUuid id() const { return m_id; }
    const QStringList &paths() const { return m_paths; }
    quint32 creationFlags() const { return m_flags; }

private:
    void readEvents();
    void readMounts();
    QSet<QString> mountsBelowRoots();
    bool addTree(const QString &dir, bool isRoot, bool reportContents);
    void dropTree(const QString &dir);
    void rootGone(int wd);
    void watchMissingRoots();
    void note(const QString &path, quint32 flags);
    std::optional<ItemStat> look(const QString &path);
    void batchReady();
    void endOfLatency();
    void deliver();

    QUuid m_id;
    QStringList m_paths;
    quint32 m_flags;
    double m_latency;
    FileSystemWatcher::Handler m_handler;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_mountsFd = -1; // the process's mount table, which tells when it changes
    std::unique_ptr<QSocketNotifier> m_mountsNotifier;
    QSet<QString> m_mounts; // mount points below the roots
    QHash<int, QString> m_dirs; // watch descriptor -> folder
    QHash<int, QString> m_roots;
    QStringList m_missingRoots;  // roots gone, waited for
    QHash<int, QString> m_parents; // watch descriptor -> folder above a missing root
    QHash<QString, ItemStat> m_items; // every item of the watched folders, as last seen
    QList<FileSystemEvent> m_pending;
    QHash<QString, qsizetype> m_pendingIndex;
    Scheduler::TaskId m_timer = 0;
};
