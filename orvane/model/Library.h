#pragma once

#include "LibraryPhotoList.h"
#include "Photo.h"
#include "RecordObject.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// The picture library: an ordered list of photos with a count kept by hand. The application uses
// one, the default library "pictures". Operations that change a stored library write through
// RealmManager and answer whether every write committed; a failed write is logged and the
// operation goes on with its next step, as callers expect.
class Library : public RecordObject
{
public:
    enum Field { IdField, NameField, TypeField, StatusField, PhotosCountField, InsertedAtField, UpdatedAtField };

    static const RecordSchema &schema();
    static constexpr char defaultName[] = "pictures";

    Library(); // every default: a fresh time-ordered id, "active", no photos

    // The stored library named "pictures", found or made on first use and kept. When it cannot be
    // stored, the unsaved object is returned for this call and the next access tries again.
    static LibraryPtr defaultLibrary();
    static LibraryPtr find(const QString &name);

    bool upsertLibrary(QVariantMap values) const;

    QString id() const { return text(IdField); }
    void setId(const QString &v) { setField(IdField, v); }
    QString name() const { return text(NameField); }
    void setName(const QString &v) { setField(NameField, v); }
    QString type() const { return text(TypeField); }
    void setType(const QString &v) { setField(TypeField, v); }
    QString status() const { return text(StatusField); }
    void setStatus(const QString &v) { setField(StatusField, v); }
    qint64 photosCount() const { return integer(PhotosCountField); }
    void setPhotosCount(qint64 v) { setField(PhotosCountField, v); }
    QDateTime insertedAt() const { return date(InsertedAtField); }
    void setInsertedAt(const QDateTime &v) { setField(InsertedAtField, v); }
    QDateTime updatedAt() const { return date(UpdatedAtField); }
    void setUpdatedAt(const QDateTime &v) { setField(UpdatedAtField, v); }

    // The photos in list order (live records for a stored library).
    QList<PhotoPtr> photos() const;
    // The same entries with only their id, status and type: cheap to read again for long lists.
    QList<LibraryPhotoList::ListedPhoto> listedPhotos() const;
    // Up to `count` photos chosen at random, none of type "random" and none with an excluded id.
    QList<PhotoPtr> randomPhotos(int count, const QStringList &excluding) const;

    // Stores the photo when it is not stored (overwriting a stored photo with its id) and appends
    // it unless an entry with its id is there. A photo without an id goes no further.
    bool addPhoto(const PhotoPtr &photo);
    bool addPhotos(const QList<PhotoPtr> &photos);
    // Removes every entry with the id(s) from the list, lowers photosCount by their number and
    // deletes the photo record(s), all in one write: on failure nothing of it is done.
    bool removePhoto(const QString &id);
    bool removePhotos(const QStringList &ids);

    // A detached copy holding detached copies of its photos, in list order.
    LibraryPtr detachedCopy() const;

    // Whether an entry of the list holds the photo with this id (an index answers it).
    bool isListed(const QString &id) const;

private:
    explicit Library(std::shared_ptr<RecordRow> row);
    QList<int> positionsOf(const std::function<bool(const QString &)> &matches) const;

    QList<PhotoPtr> m_unmanagedPhotos; // the list of an unmanaged library
    friend class RealmManager;
};
