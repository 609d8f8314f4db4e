#pragma once

#include "FileEventFlags.h"

#include <QList>
#include <QString>
#include <QUrl>

// One file-system event as the watcher hands it over: the item's file URL (a folder URL, ending
// in "/", when the item is a directory) and its flag word, decoded on demand.
struct FileSystemEvent
{
    struct EventType
    {
        enum Kind {
            mustRescan,
            rootChanged,
            mounted,
            unmounted,
            created,
            removed,
            renamed,
            modified,
            metadataModified,
            cloned,
            ownerChanged,
        };
        Kind kind = created;
        bool userDropped = false;   // mustRescan
        bool kernelDropped = false; // mustRescan
        bool inode = false;         // metadataModified
        bool finder = false;        // metadataModified
        bool xAttributes = false;   // metadataModified

        bool operator==(const EventType &) const = default;
        QString description() const;
    };

    struct ItemType
    {
        enum Kind { file, directory, symbolicLink, hardLink };
        Kind kind = file;
        bool isLastHardLink = false; // hardLink

        bool operator==(const ItemType &) const = default;
        QString description() const;
    };

    QUrl url;
    FileEventFlags flags;

    // Builds the event for a path, marking the URL as a folder when the flags say directory.
    static FileSystemEvent make(const QString &path, quint32 flags);

    quint32 rawFlags() const { return flags.rawValue; }
    QList<EventType> eventTypes() const;
    QList<ItemType> itemTypes() const;
    bool isOurOwnEvent() const { return flags.contains(FileEventFlags::OwnEvent); }
    QString description() const;

    bool operator==(const FileSystemEvent &) const = default;
};
