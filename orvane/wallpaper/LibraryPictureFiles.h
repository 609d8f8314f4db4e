#pragma once

#include "Photo.h"

#include <QString>
#include <QStringList>

// The files a library photo owns under the picture folder: its picture, its thumbnail and its
// notch-free variants. The picture of a "locally" photo is the user's own file and goes to the
// Trash; a service photo's picture is deleted only when its own download stored it (see
// ServicePhotoClaim), goes to the Trash when only the older rule says it is the photo's, and
// stays otherwise. Thumbnails and variants are ours and are deleted. Nothing outside the picture
// folder is ever touched.
class LibraryPictureFiles
{
public:
    enum class Disposal { Trash, Delete };

    // Disposes of `path` when it lies inside `folder` (whole path components); false when refused,
    // missing or failed. Refusals are logged.
    static bool dispose(const QString &folder, const QString &path, Disposal how);

    // Every variant of a picture name that exists: ".notch/<name>" and ".notch/<subfolder>/<name>".
    static QStringList variantsOf(const QString &notchFolder, const QString &name);

    // Disposes of the photo's picture, thumbnail and variants, each step on its own: a missing
    // file or a refused move does not stop the next. A service photo leaves a picture that is not
    // its own, and the variants of a picture that an imported picture names. The photo need not
    // be stored (a set's photo that already left the library). GUI thread.
    static void remove(const Photo &photo);
};
