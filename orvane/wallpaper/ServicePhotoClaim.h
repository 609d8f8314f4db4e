#pragma once

#include "Photo.h"

#include <QString>

#include <optional>

// What a photo from the service may take. The picture folder is also where the user's own
// pictures live, and a service id names a file there ("IMG_0042" is "IMG_0042.heic", perhaps a
// picture the user dropped) and a record (perhaps equal to an imported picture's id). A service
// photo never takes an imported picture's record, and takes a file under its name only when a
// download of that photo stored it (OwnDownloads). Photos downloaded before downloads were
// recorded are judged by the older rule, and what that rule cannot prove is never deleted outright.
class ServicePhotoClaim
{
public:
    // Whose the file under a service photo's name is.
    enum class Picture {
        None,     // no file there
        Own,      // stored by a download of this photo and unchanged since
        Presumed, // no download is recorded for the photo; by the older rule its own (a stored,
                  // active photo whose file no imported picture names), but nothing proves it
        Foreign,  // anything else: the user's, or a file that no download of this photo stored
    };

    // The file of the service photo with this id at `file` (its wallpaper file). GUI thread.
    static Picture pictureOf(const QString &photoId, const QString &file);
    static Picture picture(const Photo &photo);

    // Why the photo cannot be set or be part of an auto-changing set, or none when it can: a
    // photo from outside (a service answer, an unstored copy) never takes an imported picture's
    // record, and no service photo takes a file that is Foreign. Asked before its record is
    // written. GUI thread.
    static std::optional<QString> conflict(const Photo &photo);

    // Whether the photo's file may go to the desktop as its picture: an imported picture's own
    // file, or a service photo's file that is Own or Presumed. GUI thread.
    static bool mayShow(const Photo &photo);

    // Whether `file`, directly in the picture folder, is the picture of the service photo
    // `photoId` (its name is the id with ".heic", and it is Own or Presumed): the folder's import
    // passes it by. GUI thread.
    static bool isServicePicture(const QString &photoId, const QString &file);
    // Whether `file` bears the name of the service photo's download and that photo's downloads
    // are recorded: a file its download stored may come back under that name (a folder restored
    // or synced, the file's size and time set last), so the import takes it for the user's only
    // once it has stopped changing. GUI thread.
    static bool namesRecordedDownload(const QString &photoId, const QString &file);

    // Whether an imported picture's record names this file name of the picture folder. GUI thread.
    static bool isNamedByImport(const QString &fileName);
};
