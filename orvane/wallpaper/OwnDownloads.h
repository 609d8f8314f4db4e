#pragma once

#include "FileIdentity.h"

#include <QString>
#include <QStringList>

// What Orvane downloaded into the picture folder, per service photo (the DownloadedPicture
// records): whether the file under a photo's name is the one a download of that photo stored.
// Decisions that adopt, show, activate or delete a service photo's file ask here (through
// ServicePhotoClaim) instead of judging by the file's name or the record's status. GUI thread.
class OwnDownloads
{
public:
    enum class Verdict {
        Ours,       // the file a download of this photo stored, unchanged since (or put back as it was)
        NotOurs,    // the photo's downloads are recorded, and this is not a file one of them stored
        Unrecorded, // nothing is recorded for the photo (downloaded before records were kept)
    };

    static Verdict of(const QString &photoId, const QString &file);

    // A download of the photo begins: from now on a file under its name is its own only once a
    // download has stored it. A file recorded before stays recorded until a new one replaces it.
    static void began(const QString &photoId);
    // A download of the photo stored `file`, which `identity` identified as it was moved in.
    static void stored(const QString &photoId, const QString &file, const FileIdentity &identity);
    // The photo's own file was removed: nothing of its downloads lies in the folder now.
    static void removed(const QString &photoId);
    // Drops the records of these photos that neither a stored photo nor a file of theirs needs.
    static void forgetUnneeded(const QStringList &photoIds);
};
