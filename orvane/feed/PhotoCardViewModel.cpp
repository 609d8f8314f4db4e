/*
 * Ties a card to its photo and to the busy look it shares with other cards: setFeed and setPhotoId
 * look the photo up by id in the feed's model, setPhoto takes it directly, and the busy look is
 * read from a PhotoCardStates kept with the page, the feed, or the card itself. m_isDownloading
 * caches the last announced value, so isDownloadingChanged fires only on a real change. Busy
 * periods end through the states object and the captured id, not through the card.
 */
#include "PhotoCardViewModel.h"

#include "PhotoCardStates.h"

#include "Analytics.h"
#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "ExternalOpener.h"
#include "Logging.h"
#include "PhotosManager.h"
#include "Preferences.h"
#include "ThumbnailSource.h"
#include "WebAddress.h"

#include <QQmlEngine>

PhotoCardViewModel::PhotoCardViewModel(QObject *parent)
    : QObject(parent)
{
}

void PhotoCardViewModel::setFeed(PhotosManager *feed)
{
    if (feed == m_feed)
        return;
    m_feed = feed;
    // A page set by keepStatesWith takes precedence; only without one do the feed's states take
    // over.
    if (feed && !m_statesOwner)
        useStates(PhotoCardStates::of(feed));
    resolve();
}

void PhotoCardViewModel::keepStatesWith(QObject *owner)
{
    // A null owner leaves the current states in place; it only lets a later setFeed choose the
    // feed's states again.
    m_statesOwner = owner;
    if (owner)
        useStates(PhotoCardStates::of(owner));
}

void PhotoCardViewModel::useStates(PhotoCardStates *states)
{
    if (states == m_states)
        return;
    // The old set's busyChanged and destroyed must no longer reach this card.
    if (m_states)
        disconnect(m_states, nullptr, this, nullptr);
    m_states = states;
    connect(states, &PhotoCardStates::busyChanged, this, [this](const QString &id) {
        if (id == m_photoId)
            updateDownloading();
    });
    // The page that kept them closed: the card it leaves behind (sliding out) is no longer busy.
    connect(states, &QObject::destroyed, this, &PhotoCardViewModel::updateDownloading);
    // The new set may already mark this photo busy, e.g. for a card made again while its set runs.
    updateDownloading();
}

bool PhotoCardViewModel::isDownloading() const
{
    // After the states are destroyed the guarded pointer is null, and the card is not busy.
    return m_states && m_states->isBusy(m_photoId);
}

void PhotoCardViewModel::updateDownloading()
{
    if (isDownloading() == m_isDownloading)
        return;
    // isDownloading() differs from the cache here, so flipping the cache is enough.
    m_isDownloading = !m_isDownloading;
    emit isDownloadingChanged();
}

void PhotoCardViewModel::setPhotoId(const QString &id)
{
    // The same id with no photo yet looks it up again, so a photo that was missing from the feed
    // at first can be found later.
    if (id == m_photoId && m_photo)
        return;
    m_photoId = id;
    resolve();
}

void PhotoCardViewModel::resolve()
{
    // No feed or an unknown id gives a null photo, and hasPhoto turns false.
    const PhotoPtr found = m_feed ? m_feed->photoModel()->photoWithId(m_photoId) : PhotoPtr();
    // Runs before the early return, because the id can change while the found photo stays the
    // same, e.g. null to null.
    updateDownloading(); // the id may be new
    if (found == m_photo)
        return;
    m_photo = found;
    emit photoChanged();
}

void PhotoCardViewModel::setPhoto(const PhotoPtr &photo)
{
    if (photo == m_photo)
        return;
    m_photo = photo;
    // The id follows the photo with no feed lookup; a null photo clears it.
    m_photoId = photo ? photo->id() : QString();
    emit photoChanged();
    updateDownloading();
}

bool PhotoCardViewModel::isRandom() const
{
    return m_photo && m_photo->photoType() == PhotoType::Random;
}

QStringList PhotoCardViewModel::badges() const
{
    QStringList out;
    if (!m_photo)
        return out;
    if (m_photo->isPortial())
        out << QStringLiteral("Portrait");
    if (m_photo->is4K())
        out << QStringLiteral("4K");
    if (m_photo->is5K())
        out << QStringLiteral("5K");
    return out;
}

QString PhotoCardViewModel::linkText() const
{
    if (!m_photo || !m_photo->linkable().value_or(false))
        return {};
    return m_photo->heading();
}

QVariantMap PhotoCardViewModel::placeholder() const
{
    if (!m_photo)
        return {};
    return {{QStringLiteral("blurHash"), m_photo->blurHash()},
            {QStringLiteral("color"), m_photo->color()},
            {QStringLiteral("width"), double(m_photo->width().value_or(0))},
            {QStringLiteral("height"), double(m_photo->height().value_or(0))}};
}

void PhotoCardViewModel::setIsDownloading(bool value)
{
    if (!m_states)
        useStates(PhotoCardStates::of(this)); // a card of no feed and no page keeps its own look
    // The card's own flag changes through busyChanged and updateDownloading, not here.
    m_states->setBusy(m_photoId, value);
}

void PhotoCardViewModel::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    // The image source and the cached flag are derived together with the address and share
    // urlChanged.
    const auto source = ThumbnailSource::forAddress(qmlEngine(this), url);
    m_imageSource = source.url;
    m_isImageCached = source.cached;
    emit urlChanged();
}

void PhotoCardViewModel::showThumbnail()
{
    setUrl(m_photo ? m_photo->thumbnailURL() : QUrl());
}

void PhotoCardViewModel::handleThumbnailFailure(const QUrl &failed)
{
    // With maxReloads 3, failures one to three raise loadRetry to 1, 2, 3 and retry; from the
    // fourth on only the log follows.
    if (m_loadRetry < maxReloads) {
        ++m_loadRetry;
        emit loadRetryChanged();
        // Clearing the address first drops the layer, and setUrl then sees the same address again
        // as a change, so it loads anew.
        setUrl(QUrl());
        // The reload reads the card's photo as it is then.
        Dispatch::after(reloadDelayMs, this, [this] { showThumbnail(); });
        return;
    }
    Analytics::logEvent(QStringLiteral("img_fail_thumb"),
                        {{QStringLiteral("did"), Preferences::shared()->deviceId()},
                         {QStringLiteral("url"), Analytics::addressParam(failed)}});
}

void PhotoCardViewModel::saveRandomPhoto()
{
    if (!m_photo)
        return;
    setIsDownloading(true);
    // photoChanged makes the bindings re-read isRandom and the rest after the type is cleared.
    m_photo->setType(QString());
    emit photoChanged();
    if (PhotoPtr copy = m_photo->unmanagedCopy())
        DesktopImageManager::shared()->addPickedPhotoToLibrary(copy);
    Analytics::logEvent(QStringLiteral("pick_random_photo"), {{QStringLiteral("photo_id"), m_photo->id()}});
    // m_states was just ensured by setIsDownloading; tying the end to it and to the id captured
    // now reaches whichever card shows the photo 500 ms later.
    if (PhotoCardStates *states = m_states)
        Dispatch::after(saveDurationMs, states, [states, id = m_photoId] { states->setBusy(id, false); });
}

bool PhotoCardViewModel::openLink()
{
    if (!m_photo)
        return false;
    return ExternalOpener::shared()->openWebAddress(WebAddress::parse(m_photo->link()));
}

void PhotoCardViewModel::setDesktopImage(const QVariant &forScreens)
{
    // Undefined or null from QML leaves the choice to the preference; any other value goes through
    // toBool.
    if (!forScreens.isValid() || forScreens.isNull())
        setDesktopImage(std::nullopt);
    else
        setDesktopImage(std::optional<bool>(forScreens.toBool()));
}

void PhotoCardViewModel::setDesktopImage(std::optional<bool> forScreens)
{
    // Without a photo the answer is false at once, and nothing looks busy.
    if (!m_photo) {
        qCWarning(lcUi) << "no photo" << m_photoId << "to set as the desktop picture";
        emit desktopImageSet(false);
        return;
    }
    setIsDownloading(true);
    // Both are guarded, since the answer may come after the card or its states are gone.
    QPointer<PhotoCardViewModel> self(this);
    QPointer<PhotoCardStates> states(m_states);
    DesktopImageManager::shared()->setDesktopImage(m_photo, forScreens, [self, states, id = m_photoId](bool ok) {
        // The engine may answer on any thread and at once; the card changes on the GUI thread,
        // after the call has returned. The card may have been made again meanwhile: the look
        // kept with its feed ends, whichever card shows it.
        Dispatch::main([self, states, id, ok] {
            if (states)
                states->setBusy(id, false);
            if (self)
                emit self->desktopImageSet(ok);
        });
    });
}
