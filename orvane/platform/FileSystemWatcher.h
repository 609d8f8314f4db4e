#pragma once

#include "FileSystemEvent.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class EventStream;

// A small registry of folder watches over inotify. Each watch covers one or more folders and
// every folder below them (including ones made later; with `directItemsOnly`, only the items
// directly inside each folder, so that a large tree below costs no watches), and hands batches of
// decoded events to its handler on the thread that asked for the watch (the GUI thread here; it
// needs an event loop). The watcher knows nothing of pictures: the handler decides everything.
//
// inotify does not say who made a change: the program writes down the changes it makes itself
// (OwnFileChanges), and their events carry "OwnEvent" (`isOurOwnEvent`); `ignoreSelf` drops them.
// An attribute change is told apart by looking at the item before and after: an owner or group
// change is "ItemChangeOwner", a mode, link count or time change "ItemInodeMetaMod", and a
// change that moved none of these (an extended attribute) "ItemXattrMod". A file with more than
// one name is "ItemIsHardLink". The file system of a watched folder being unmounted is "Unmount";
// a file system mounted on a folder below a watched one (directly inside it with
// `directItemsOnly`) is "Mount", and "Unmount" when it goes: inotify has no event for a mount,
// the process's mount table tells.
//
// What inotify cannot tell is not made up:
//  - Finder information, clones (a clone reads as a new file) and which hard link is a file's
//    last (a link count change is told only to a watch of the file itself) are not reported,
//    nor are event ids or a history;
//  - watches follow paths, not folders: a watched folder that is deleted or moved away is
//    watched again when a folder of that path appears (what it then holds is reported as
//    created); with `watchRoot` the handler hears of both as "RootChanged"; a move of a folder
//    above it goes unnoticed;
//  - a lost batch (the kernel queue overflowed) is reported for each watched folder as
//    "MustScanSubDirs" and "KernelDropped".
// A file counts as modified when it is closed after writing.
class FileSystemWatcher : public QObject
{
    Q_OBJECT
public:
    using Event = FileSystemEvent;
    using Handler = std::function<void(const QList<Event> &events)>;

    enum Flag : quint32 {
        noDefer = 0x02,    // deliver the first event of a quiet spell at once, the rest after the latency
        watchRoot = 0x04,  // report when a watched folder itself goes away
        ignoreSelf = 0x08, // events of the program's own changes (OwnFileChanges) are not handed over
        fileEvents = 0x10, // one event per item; without it, one flag-less event per changed folder
        directItemsOnly = 0x200, // only items directly inside the watched folders; no subfolder watches
    };
    Q_DECLARE_FLAGS(Flags, Flag)
    static constexpr quint32 acceptedFlags = 0x21E;
    // The two bits every stream carries besides the caller's ("paths as texts", "mark own events").
    static constexpr quint32 streamFlags = 0x21;

    struct Error
    {
        enum Kind { notAFile, unsupportedFlags, couldNotCreateEventStream, couldNotStartEventStream };
        Kind kind = notAFile;
        QUrl url;       // notAFile
        Flags badFlags; // unsupportedFlags: the rejected bits alone

        QString text() const;
        QString localizedDescription() const;
        bool operator==(const Error &) const = default;
    };

    explicit FileSystemWatcher(QObject *parent = nullptr);
    ~FileSystemWatcher() override;

    // Starts a watch of the folders; `latency` (seconds) gathers events into batches. Returns the
    // watch's id, or nothing (and the error) when it could not start; nothing is then registered.
    std::optional<QUuid> watch(const QList<QUrl> &urls, Flags flags, double latency, Handler handler,
                               Error *error = nullptr);
    std::optional<QUuid> watch(const QUrl &url, Flags flags, double latency, Handler handler, Error *error = nullptr);
    // Ends the watch; an unknown id does nothing.
    void unwatch(const QUuid &id);

    QList<QUuid> watches() const { return m_streams.keys(); }
    // The flag word the watch's stream was made with (the caller's flags plus streamFlags).
    quint32 streamFlagsOf(const QUuid &id) const;

private:
    QHash<QUuid, EventStream *> m_streams;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileSystemWatcher::Flags)
