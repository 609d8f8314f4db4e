#pragma once

#include "FileIdentity.h"
#include "RecordObject.h"

#include <QString>

#include <memory>
#include <optional>

class DownloadedFile;
using DownloadedFilePtr = std::shared_ptr<DownloadedFile>;

// One file that a download of a service photo stored (`id` is the file's absolute path, `photo`
// the photo's id) and what identified it then. A photo has one for every picture folder it was
// downloaded into: a folder chosen again, or back after a run on the default folder, still holds
// the photo's own picture. Its DownloadedPicture says that the photo's downloads are recorded.
// The path is the one the file was stored under; the same folder reached by another path (see
// FilePlace) holds the same file.
class DownloadedFile : public RecordObject
{
public:
    enum Field { IdField, PhotoField, DeviceField, InodeField, SizeField, ModifiedNsField };

    static const RecordSchema &schema();

    DownloadedFile(); // no path, no photo
    // None without a photo id or a path.
    static DownloadedFilePtr make(const QString &photoId, const QString &path, const FileIdentity &identity);
    // The key of the file at `path`: the path cleaned ("." and ".." resolved in the text).
    static QString keyOf(const QString &path);
    // Whether `path` names the file this records: its path, or the same name in its folder reached
    // by another path.
    bool names(const QString &path) const;

    QString path() const { return text(IdField); }
    QString photoId() const { return text(PhotoField); }
    std::optional<FileIdentity> identity() const;
    // Records what identifies the file now (stored records: inside a write).
    void setIdentity(const FileIdentity &identity);

    // Whether the file at its path is still the one stored (see FileIdentity::isStill: a copy of
    // it put back by a restore or a sync is still it).
    bool holds() const;
    // Whether the file is known to be gone: its folder is there, and the file at its path is not
    // the one stored (none, or another file). A file whose folder is away (a disk not mounted, a
    // folder moved away for now) is not gone: the folder may come back with it.
    bool isGone() const;

private:
    explicit DownloadedFile(std::shared_ptr<RecordRow> row);
    friend class RealmManager;
};
