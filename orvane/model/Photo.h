#pragma once

#include "PhotoStatus.h"
#include "PhotoType.h"
#include "RecordObject.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class Library;
class Photo;
using PhotoPtr = std::shared_ptr<Photo>;
using LibraryPtr = std::shared_ptr<Library>;

// A picture, whatever its origin: a photo of a service feed (unmanaged, in memory), a photo of the
// auto-changing set, a library photo or a picture imported from the picture folder. Text fields
// read as a null QString when absent. Unmanaged photos are plain values bound to no thread; stored
// ones are live records of the GUI thread (see RealmManager).
class Photo : public RecordObject
{
public:
    // Stored field order.
    enum Field {
        IdField, TypeField, FilenameField, CreatorField, BlurHashField, ColorField, WidthField,
        HeightField, LinkField, LinkableField, HeadingField, StatusField, RawUrlField, ThumbUrlField,
        FullUrlField, IsAdField, Is5KField, Is4KField, IsPortialField, InsertedAtField, UpdatedAtField,
    };

    // Values for explicit construction (designated initializers); absent ones stay absent (an absent width is stored as
    // absent, not as 0). Dates that are not given keep the moment of construction.
    struct Values
    {
        QString id{};
        QString type{};
        QString filename{};
        QString creator{};
        QString blurHash{};
        QString color{};
        std::optional<qint64> width{};
        std::optional<qint64> height{};
        QString link{};
        std::optional<bool> linkable{};
        QString heading{};
        QString rawUrl{};
        QString thumbUrl{};
        QString fullUrl{};
        QString wpUrl{};
        QDateTime insertedAt{};
        QDateTime updatedAt{};
    };

    static const RecordSchema &schema();

    Photo(); // every default, no id
    // A photo from explicit values; none without an id.
    static PhotoPtr make(const Values &values);
    // A photo describing a picture file of the picture folder (PhotoType::Locally, id the MD5 hex of
    // its file name). An address that is not a local file gives a photo without id.
    static PhotoPtr fromLocalUrl(const QUrl &url);
    // The same with the picture's pixel size already read (none: 1024 x 1024, as for a picture
    // whose size cannot be read).
    static PhotoPtr fromLocalUrl(const QUrl &url, const std::optional<QSizeF> &size);
    // A new unmanaged photo with this photo's values, except `filename`, `status` and `isAd`;
    // none without an id.
    PhotoPtr unmanagedCopy() const;
    // A detached copy: every stored field that holds a value, no `wpUrl`.
    PhotoPtr detachedCopy() const;

    // Stored photos (GUI thread), in stored order.
    static QList<PhotoPtr> photosOfType(const QString &type);
    static QList<PhotoPtr> photosOfType(PhotoType type) { return photosOfType(toText(type)); } // Random or Locally
    static QList<PhotoPtr> photosWithIds(const QStringList &ids);
    // Deletes the stored photo with this id, if any; false when a write failed.
    static bool deletePhoto(const QString &id);
    // Writes `values` (plus "id" and "updatedAt" now) into the stored photo with this id, making
    // it when there is none; only named fields that differ are written. False for a photo without
    // id or a failed write.
    bool upsertPhoto(QVariantMap values) const;

    QString id() const { return text(IdField); }
    void setId(const QString &v) { setField(IdField, v); }
    QString type() const { return text(TypeField); }
    void setType(const QString &v) { setField(TypeField, v); }
    PhotoType photoType() const { return photoTypeFromText(type()); }
    QString filename() const { return text(FilenameField); }
    void setFilename(const QString &v) { setField(FilenameField, v); }
    QString creator() const { return text(CreatorField); }
    void setCreator(const QString &v) { setField(CreatorField, v); }
    QString blurHash() const { return text(BlurHashField); }
    void setBlurHash(const QString &v) { setField(BlurHashField, v); }
    QString color() const { return text(ColorField); }
    void setColor(const QString &v) { setField(ColorField, v); }
    std::optional<qint64> width() const { return optionalInteger(WidthField); }
    void setWidth(std::optional<qint64> v) { setField(WidthField, v ? QVariant(*v) : QVariant()); }
    std::optional<qint64> height() const { return optionalInteger(HeightField); }
    void setHeight(std::optional<qint64> v) { setField(HeightField, v ? QVariant(*v) : QVariant()); }
    QString link() const { return text(LinkField); }
    void setLink(const QString &v) { setField(LinkField, v); }
    std::optional<bool> linkable() const { return optionalBoolean(LinkableField); }
    void setLinkable(std::optional<bool> v) { setField(LinkableField, v ? QVariant(*v) : QVariant()); }
    QString heading() const { return text(HeadingField); }
    void setHeading(const QString &v) { setField(HeadingField, v); }
    QString status() const { return text(StatusField); }
    void setStatus(const QString &v) { setField(StatusField, v); }
    PhotoStatus photoStatus() const { return photoStatusFromText(status()); }
    void setStatus(PhotoStatus v) { setStatus(toText(v)); }
    QString rawUrl() const { return text(RawUrlField); }
    void setRawUrl(const QString &v) { setField(RawUrlField, v); }
    QString thumbUrl() const { return text(ThumbUrlField); }
    void setThumbUrl(const QString &v) { setField(ThumbUrlField, v); }
    QString fullUrl() const { return text(FullUrlField); }
    void setFullUrl(const QString &v) { setField(FullUrlField, v); }
    bool isAd() const { return boolean(IsAdField); }
    void setIsAd(bool v) { setField(IsAdField, v); }
    bool is5K() const { return boolean(Is5KField); }
    void setIs5K(bool v) { setField(Is5KField, v); }
    bool is4K() const { return boolean(Is4KField); }
    void setIs4K(bool v) { setField(Is4KField, v); }
    bool isPortial() const { return boolean(IsPortialField); }
    void setIsPortial(bool v) { setField(IsPortialField, v); }
    QDateTime insertedAt() const { return date(InsertedAtField); }
    void setInsertedAt(const QDateTime &v) { setField(InsertedAtField, v); }
    QDateTime updatedAt() const { return date(UpdatedAtField); }
    void setUpdatedAt(const QDateTime &v) { setField(UpdatedAtField, v); }

    // The libraries whose photo list holds this photo (stored photos only).
    QList<LibraryPtr> library() const;

    // Never stored: the picture address prepared for the current screens.
    QString wpUrl() const { return m_wpUrl; }
    void setWpUrl(const QString &v) { m_wpUrl = v; }

    // Derived values; every one is absent once the record has been deleted.
    std::optional<QSizeF> blurSize() const;
    QUrl linkURL() const;
    std::optional<QSizeF> cardSize() const;
    // The thumbnail file of an imported picture; for any other photo its `thumbUrl` when that
    // is a web address (http or https with a host), else none.
    QUrl thumbnailURL() const;
    // Files in the picture folder and its ".thumb" and ".notch" subfolders. Absent when the folder
    // setting is empty or when the id (or, for a "locally" photo, the file name) is not one safe
    // path component, so that no file outside those folders can be named through a photo.
    QUrl localFileURL() const;
    QUrl localThumbFileURL() const;
    QUrl localNotchFileURL() const;

    static constexpr qint64 cardWidth = 280;

private:
    explicit Photo(std::shared_ptr<RecordRow> row);
    void computeSizeFlags();
    QString wallpaperFileName() const;

    QString m_wpUrl;
    friend class RealmManager;
};
