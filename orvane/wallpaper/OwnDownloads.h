#pragma once

#include "FileIdentity.h"

#include <QString>
#include <QStringList>

// What Orvane downloaded into the picture folders, per service photo (its DownloadedPicture, and a
// DownloadedFile for every file its downloads stored, in every folder it was downloaded into):
// whether the file under a photo's name is one a download of that photo stored.
// Decisions that adopt, show, activate or delete a service photo's file ask here (through
// ServicePhotoClaim) instead of judging by the file's name or the record's status. GUI thread.
class OwnDownloads
{
public:
    enum class Verdict {
        Ours,       // a file a download of this photo stored there, unchanged since (or put back as it was)
        NotOurs,    // the photo's downloads are recorded, and this is not a file one of them stored
        Unrecorded, // nothing is recorded for the photo (downloaded before records were kept)
    };

    static Verdict of(const QString &photoId, const QString &file);
    // Whether the photo's downloads are recorded (a verdict is Ours or NotOurs).
    static bool isRecorded(const QString &photoId);

    // A download of the photo begins: from now on a file under its name is its own only once a
    // download has stored it. Files recorded before stay recorded until a new one replaces them.
    static void began(const QString &photoId);
    // A download of the photo stored `file`, which `identity` identified as it was moved in.
    static void stored(const QString &photoId, const QString &file, const FileIdentity &identity);
    // The photo's own `file` was removed: nothing of its downloads lies there now.
    static void removed(const QString &photoId, const QString &file);
    // Drops the records of these photos that neither a stored photo nor a file of theirs needs
    // (a file still where a download stored it, in any folder, keeps its record; so does one in a
    // folder that is away). A file's record goes once its folder is there without that file.
    static void forgetUnneeded(const QStringList &photoIds);
    // The photos that are no longer stored and whose downloads have a file recorded in `folder`
    // (under any path to it): what they left there when they were deleted while another folder
    // was in force, or while this one was away.
    static QStringList leftBehind(const QString &folder);
};
