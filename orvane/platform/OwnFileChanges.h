#pragma once

#include <QString>
#include <QStringList>

// The files this process changes (writes, moves, removes, folders it makes), so that a folder
// watch can tell its own events from everybody else's: inotify does not say who made a change.
// A writer brackets each change with begin() and done(), or holds a Scope. From begin() on, the
// events of the path are ours; after done() they stay ours only while the item is exactly as the
// change left it (the same inode, owner, mode, links, size and change time, or still nothing
// there). Any later change by someone else (a write, a touch, a chmod, a file put in its place)
// ends that, so a doubtful event counts as someone else's. Records of changes more than
// `keptMs` past are let go. Thread-safe: writers run on any thread, watches ask on theirs.
class OwnFileChanges
{
public:
    static constexpr qint64 keptMs = 60'000;

    static void begin(const QString &path);
    static void done(const QString &path);
    // A change begun that did not happen after all (the path was someone else's meanwhile):
    // nothing of the path counts as ours any more.
    static void abandon(const QString &path);
    // Whether an event of `path` seen now is one of this process's changes.
    static bool isOwn(const QString &path);

    // begin() for each path now, done() for each when it goes.
    class Scope
    {
    public:
        explicit Scope(const QStringList &paths = {});
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        // A path known only once the change has started (a temporary file's name).
        void add(const QString &path);

    private:
        QStringList m_paths;
    };
};
