#pragma once

#include "FileIdentity.h"
#include "RecordObject.h"

#include <QString>

#include <memory>
#include <optional>

class DownloadedPicture;
using DownloadedPicturePtr = std::shared_ptr<DownloadedPicture>;

// That Orvane records the downloads of one service photo (`id` is the photo's), with the file its
// latest download stored and what identified that very file. Every file its downloads stored, in
// whichever picture folder, is a DownloadedFile; the latest file is kept here as well, where builds
// from before those records look for it (and where opening the database finds what such a build
// stored since). Kept apart from the photo record, which a service answer overwrites whole and
// which a set that ends early deletes while its file may stay. A record without a file says that
// a download of the photo began and none has stored a file since. Photos downloaded before these
// records were kept have none.
class DownloadedPicture : public RecordObject
{
public:
    enum Field { IdField, FileField, DeviceField, InodeField, SizeField, ModifiedNsField };

    static const RecordSchema &schema();

    DownloadedPicture(); // no id, no file
    static DownloadedPicturePtr make(const QString &photoId);

    QString id() const { return text(IdField); }
    // The absolute path of the stored file; empty while none is recorded.
    QString file() const { return text(FileField); }
    // What identified the file when it was stored; none without a file.
    std::optional<FileIdentity> identity() const;
    // Records the stored file (an empty path or no identity: none). Stored records: inside a write.
    void setFile(const QString &file, const std::optional<FileIdentity> &identity);

private:
    explicit DownloadedPicture(std::shared_ptr<RecordRow> row);
    friend class RealmManager;
};
