#pragma once

#include "Photo.h"

#include <QString>

#include <optional>

// What a photo from the service may take. The picture folder is also where the user's own
// pictures live, and a service id names a file there ("IMG_0042" is "IMG_0042.heic", perhaps a
// picture the user dropped) and a record (perhaps equal to an imported picture's id). A service
// photo never takes an imported picture's record, never adopts a file it did not download
// itself, and never deletes a file that an imported picture names.
class ServicePhotoClaim
{
public:
    // Why a photo from outside (a service answer, an unstored copy) cannot be used, or none when
    // it can. Asked before its record is written: its picture file, when there, is taken as its
    // own only when the photo was stored and active before (an earlier download under the same
    // name) and no imported picture names that file. GUI thread.
    static std::optional<QString> conflict(const Photo &photo);

    // Whether the stored photo's picture file is its own to dispose of: an imported picture's,
    // or a service photo's that no imported picture names. GUI thread.
    static bool ownsPictureFile(const Photo &photo);
};
