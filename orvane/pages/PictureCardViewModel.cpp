#include "PictureCardViewModel.h"

#include "Analytics.h"
#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "Network.h"
#include "PhotoCardViewModel.h"
#include "PhotoChanges.h"
#include "RealmManager.h"
#include "RoutedPageState.h"
#include "Router.h"
#include "ThumbnailSource.h"

#include <QFileInfo>
#include <QQmlEngine>

PictureCardViewModel::PictureCardViewModel(QObject *parent)
    : QObject(parent)
    , m_card(new PhotoCardViewModel(this))
{
    // The busy look outlives the card while the library page stays open.
    m_card->keepStatesWith(Router::shared()->pageState(Router::pictures()));
    connect(m_card, &PhotoCardViewModel::isDownloadingChanged, this, &PictureCardViewModel::isDownloadingChanged);
}

void PictureCardViewModel::setRows(PicturesModel *rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged();
}

void PictureCardViewModel::setPhotoId(const QString &id)
{
    if (id == m_photoId)
        return;
    m_photoId = id;
    m_photo.reset();
    if (!id.isEmpty()) {
        if (m_rows)
            m_photo = m_rows->photoWithId(id);
        if (!m_photo)
            m_photo = RealmManager::shared()->object<Photo>(id);
    }
    m_card->setPhoto(m_photo);
    PhotoChanges *changes = PhotoChanges::of(RealmManager::shared());
    if (id.isEmpty()) {
        changes->unwatch(this);
    } else {
        changes->watch(this, id, [this] {
            emit photoChanged();
            // The picture may have been replaced and its thumbnail made anew under the same
            // name: the view reads it afresh.
            if (!m_url.isEmpty()) {
                setUrl(QUrl());
                showThumbnail();
            }
        });
    }
    emit photoChanged();
}

bool PictureCardViewModel::isRandom() const
{
    return m_card->isRandom();
}

QStringList PictureCardViewModel::badges() const
{
    return m_card->badges();
}

QVariantMap PictureCardViewModel::placeholder() const
{
    return m_card->placeholder();
}

bool PictureCardViewModel::isDownloading() const
{
    return m_card->isDownloading();
}

void PictureCardViewModel::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

QUrl PictureCardViewModel::imageSource() const
{
    return ThumbnailSource::forPictureFile(qmlEngine(this), m_url);
}

void PictureCardViewModel::showThumbnail()
{
    setUrl(m_photo ? m_photo->thumbnailURL() : QUrl());
}

void PictureCardViewModel::handleThumbnailFailure()
{
    if (m_loadRetry >= 1)
        return;
    ++m_loadRetry;
    emit loadRetryChanged();
    // A thumbnail of the service is not asked for again, and a file that is there but does not
    // decode is not made again either.
    if (!m_photo || m_photo->photoType() != PhotoType::Locally)
        return;
    const QUrl thumbnail = m_photo->thumbnailURL();
    if (thumbnail.isEmpty() || QFileInfo::exists(thumbnail.toLocalFile()))
        return;
    const PhotoPtr photo = m_photo;
    // The remade thumbnail is picked up by the reload below; its result is not awaited.
    Dispatch::main(this, [photo] {
        DesktopImageManager::shared()->makeThumbnail(photo, [](const Result<void> &) {});
    });
    setUrl(QUrl());
    Dispatch::after(reloadDelayMs, this, [this] { showThumbnail(); });
}

void PictureCardViewModel::trash()
{
    if (!hasPhoto())
        return;
    // Held here: the row, and with it this card, goes away while the photo is deleted.
    const PhotoPtr photo = m_photo;
    if (photo->type().isNull()) {
        Analytics::logEvent(QStringLiteral("trash_photo"), {{QStringLiteral("photo_id"), photo->id()}});
        // The answer is not awaited: the photo goes whatever the service says.
        Network::createReaction(0, photo, ReactionType::Trash, std::nullopt, [](const std::optional<Reaction> &) {});
    }
    DesktopImageManager::shared()->deletePhotoFiles(photo);
}
