#pragma once

#include <QString>
#include <QtGlobal>

// The flag word of one file-system event. The bits keep the values of the macOS event-stream
// flags the watcher's callers were written against; the watcher fills in those that Linux can
// tell (see FileSystemWatcher).
struct FileEventFlags
{
    enum Flag : quint32 {
        MustScanSubDirs = 0x1,
        UserDropped = 0x2,
        KernelDropped = 0x4,
        EventIdsWrapped = 0x8,
        HistoryDone = 0x10,
        RootChanged = 0x20,
        Mount = 0x40,
        Unmount = 0x80,
        ItemCreated = 0x100,
        ItemRemoved = 0x200,
        ItemInodeMetaMod = 0x400,
        ItemRenamed = 0x800,
        ItemModified = 0x1000,
        ItemFinderInfoMod = 0x2000,
        ItemChangeOwner = 0x4000,
        ItemXattrMod = 0x8000,
        ItemIsFile = 0x10000,
        ItemIsDir = 0x20000,
        ItemIsSymlink = 0x40000,
        OwnEvent = 0x80000,
        ItemIsHardlink = 0x100000,
        ItemIsLastHardlink = 0x200000,
        ItemCloned = 0x400000,
    };

    quint32 rawValue = 0;

    bool contains(quint32 bits) const { return (rawValue & bits) == bits; }
    bool intersects(quint32 bits) const { return (rawValue & bits) != 0; }
    bool operator==(const FileEventFlags &) const = default;

    // "None" for 0, else the names of the set bits joined by ",", "OwnEvent" last.
    QString description() const;
};
