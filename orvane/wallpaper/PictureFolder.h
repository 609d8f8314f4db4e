#pragma once

#include <QString>

// Path tests against the picture folder. Paths are compared by whole components after cleaning
// ("." and ".." resolved in the text, symbolic links left alone): "/x/Orvane Old/a.jpg" and
// "/x/Orvane/../b.jpg" are not inside "/x/Orvane".
namespace PictureFolder {

// Whether `path` names something strictly inside `folder` (the folder itself is not inside).
bool contains(const QString &folder, const QString &path);

// The file of the picture folder with the last path component of `path` (a variant in ".notch"
// or one of its subfolders maps back to the plain picture of the same name).
QString plainPicture(const QString &folder, const QString &path);

} // namespace PictureFolder
