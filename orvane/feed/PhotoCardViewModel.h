#pragma once

#include "Photo.h"
#include "PhotosManager.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The state and actions of one photo card: the photo it shows (one of a feed's in-memory photos,
// found by id, or handed in from C++), the thumbnail address its image layer loads with the
// reload rule for failures, the downloading flag that blurs it while a set-as-desktop or a save
// runs, the badges, the link, the save of an auto-changing picture, and the QML-callable form of
// setting the photo as the desktop picture. The downloading flag is kept with the feed's cards
// (PhotoCardStates), so that a card made again while its set runs looks busy too. GUI thread only.
class PhotoCardStates;

class PhotoCardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PhotosManager *feed READ feed WRITE setFeed NOTIFY photoChanged)
    Q_PROPERTY(QString photoId READ photoId WRITE setPhotoId NOTIFY photoChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    // A picture of the auto-changing set: the card offers its save instead of the set-as-desktop bar.
    Q_PROPERTY(bool isRandom READ isRandom NOTIFY photoChanged)
    // "Portrait", "4K", "5K", in that order, for the flags the photo has.
    Q_PROPERTY(QStringList badges READ badges NOTIFY photoChanged)
    // The heading shown as a link, empty when the photo offers none.
    Q_PROPERTY(QString linkText READ linkText NOTIFY photoChanged)
    // What PlaceholderView reads: "blurHash", "color", "width", "height".
    Q_PROPERTY(QVariantMap placeholder READ placeholder NOTIFY photoChanged)
    // The address the image layer loads; empty: no image layer.
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    // What the thumbnail Image loads for `url`: a thumbnail shown before comes from memory, at
    // once (`isImageCached`: load it synchronously), so a card back in view does not flash its
    // placeholder or ask the network again.
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY urlChanged)
    Q_PROPERTY(bool isImageCached READ isImageCached NOTIFY urlChanged)
    Q_PROPERTY(int loadRetry READ loadRetry NOTIFY loadRetryChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading WRITE setIsDownloading NOTIFY isDownloadingChanged)

public:
    static constexpr int maxReloads = 3;
    static constexpr int reloadDelayMs = 300;
    static constexpr int saveDurationMs = 500;

    explicit PhotoCardViewModel(QObject *parent = nullptr);

    PhotosManager *feed() const { return m_feed; }
    void setFeed(PhotosManager *feed);
    QString photoId() const { return m_photoId; }
    void setPhotoId(const QString &id);
    // The photo itself, for C++ users (a library card, the strip).
    PhotoPtr photo() const { return m_photo; }
    void setPhoto(const PhotoPtr &photo);
    // The card's looks are kept with `owner` (the page that shows it) rather than with its feed,
    // or with the card alone when it has neither.
    void keepStatesWith(QObject *owner);

    bool hasPhoto() const { return bool(m_photo); }
    bool isRandom() const;
    QStringList badges() const;
    QString linkText() const;
    QVariantMap placeholder() const;
    QUrl url() const { return m_url; }
    QUrl imageSource() const { return m_imageSource; }
    bool isImageCached() const { return m_isImageCached; }
    int loadRetry() const { return m_loadRetry; }
    bool isDownloading() const;
    void setIsDownloading(bool value);

    // The card came on screen: load the photo's thumbnail.
    Q_INVOKABLE void showThumbnail();
    // The image layer failed to load `failed`: the first three failures remove the layer and load
    // again 0.3 s later; every later one logs "img_fail_thumb" and leaves the placeholder.
    Q_INVOKABLE void handleThumbnailFailure(const QUrl &failed);
    // The save button of an auto-changing picture: the photo becomes an ordinary one (in memory),
    // a copy goes to the library, "pick_random_photo" is logged; the card looks busy for 0.5 s.
    Q_INVOKABLE void saveRandomPhoto();
    // Opens the photo's link in the browser when it is an http or https address.
    Q_INVOKABLE bool openLink();
    // Sets the photo as the desktop picture: every screen (true), the main screen (false), or as
    // "preferences.isSetWallpaperForScreens" says (null/undefined). The card looks busy until the
    // engine answers; the answer, true or false, comes back through desktopImageSet().
    Q_INVOKABLE void setDesktopImage(const QVariant &forScreens = {});
    void setDesktopImage(std::optional<bool> forScreens);

signals:
    void photoChanged();
    void urlChanged();
    void loadRetryChanged();
    void isDownloadingChanged();
    void desktopImageSet(bool ok);

private:
    void resolve();
    void setUrl(const QUrl &url);
    void useStates(PhotoCardStates *states);
    void updateDownloading();

    QPointer<PhotosManager> m_feed;
    QString m_photoId;
    PhotoPtr m_photo;
    QUrl m_url;
    QUrl m_imageSource;
    bool m_isImageCached = false;
    int m_loadRetry = 0;
    QPointer<PhotoCardStates> m_states;
    QPointer<QObject> m_statesOwner; // set by keepStatesWith
    bool m_isDownloading = false; // as last announced
};
