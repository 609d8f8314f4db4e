#pragma once

#include "Photo.h"
#include "PhotoCardViewModel.h"
#include "PicturesModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The state and actions of one card of the picture library page: the stored photo it shows
// (taken from the page's rows when given, else found by id; followed live: a change of the record
// or its deletion is published, with work for the changed photos only), the
// thumbnail address with the library's load-failure rule, and the trash. The set-as-desktop bar
// works on `card`, the feed's card state holding the same photo and the downloading flag that
// blurs this card. GUI thread only.
class PictureCardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The page's rows, which hold the record already: set before photoId, it spares a lookup.
    Q_PROPERTY(PicturesModel *rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QString photoId READ photoId WRITE setPhotoId NOTIFY photoChanged)
    Q_PROPERTY(PhotoCardViewModel *card READ card CONSTANT)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    // A picture of the auto-changing set: the card has no bottom row.
    Q_PROPERTY(bool isRandom READ isRandom NOTIFY photoChanged)
    // "Portrait", "4K", "5K", in that order, for the flags the photo has.
    Q_PROPERTY(QStringList badges READ badges NOTIFY photoChanged)
    // What PlaceholderView reads.
    Q_PROPERTY(QVariantMap placeholder READ placeholder NOTIFY photoChanged)
    // The address the image layer loads; empty: no image layer.
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    // What the image layer's Image loads for it (a file through the picture file provider).
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY urlChanged)
    Q_PROPERTY(int loadRetry READ loadRetry NOTIFY loadRetryChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)

public:
    static constexpr int reloadDelayMs = 1000;

    explicit PictureCardViewModel(QObject *parent = nullptr);

    PicturesModel *rows() const { return m_rows; }
    void setRows(PicturesModel *rows);
    QString photoId() const { return m_photoId; }
    void setPhotoId(const QString &id);
    PhotoPtr photo() const { return m_photo; }
    PhotoCardViewModel *card() const { return m_card; }

    bool hasPhoto() const { return m_photo && m_photo->isManaged(); }
    bool isRandom() const;
    QStringList badges() const;
    QVariantMap placeholder() const;
    QUrl url() const { return m_url; }
    QUrl imageSource() const;
    int loadRetry() const { return m_loadRetry; }
    bool isDownloading() const;

    // The card came on screen: load the photo's thumbnail (none once the record is deleted).
    Q_INVOKABLE void showThumbnail();
    // The image layer failed to load. Only the first failure counts; for a picture of the folder
    // whose thumbnail file is missing, the thumbnail is made again and loaded 1 s later.
    Q_INVOKABLE void handleThumbnailFailure();
    // Trashes the photo: a service photo (one without a type) is logged as "trash_photo" and
    // reported with a "TRASH" reaction first; then its files go (a picture of the folder to the
    // Trash) and it leaves the library and the database. A photo already gone is left alone.
    Q_INVOKABLE void trash();

signals:
    void rowsChanged();
    void photoChanged();
    void urlChanged();
    void loadRetryChanged();
    void isDownloadingChanged();

private:
    void setUrl(const QUrl &url);

    QPointer<PicturesModel> m_rows;
    QString m_photoId;
    PhotoPtr m_photo;
    PhotoCardViewModel *m_card;
    QUrl m_url;
    int m_loadRetry = 0;
};
