/*
 * Drives the folding strip of the latest auto-changing wallpapers. The engine's ids become
 * detached photo copies held in a private PhotosManager feed. Its rows are the first showCount of
 * those photos, with data and role names forwarded to the feed's PhotoListModel. toggleExpanded
 * moves showCount between all, one and none, with row insert and remove notifications. The chevron
 * is m_isShowChevron gated by having photos. Hover, application activation and a one-second idle
 * tick flip it, and each flip first publishes the Fade the view should use.
 */
#include "ExpandListModel.h"

#include "Analytics.h"
#include "AppNotificationCenter.h"
#include "Clock.h"
#include "DetachableObject.h"
#include "Dispatch.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "Theme.h"

#include <QEasingCurve>

namespace {

// A zero-length fade: the chevron appears or disappears without animation.
constexpr ExpandListModel::Fade atOnce{0, QEasingCurve::Linear};

} // namespace

ExpandListModel::ExpandListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_feed(new PhotosManager(QString(), this))
    , m_timer(new SchedulerTimer(this))
    , m_showCount(Preferences::shared()->isShowStickyRandomWallpapers() ? 1 : 0)
    , m_chevronFade(atOnce)
    , m_lastHoverAt(Clock::shared()->now())
{
    connect(m_timer, &SchedulerTimer::timeout, this, &ExpandListModel::hideChevronOnIdle);
    connect(Preferences::shared(), &Preferences::showMoreRandomWallpaperFirstEventAtChanged, this,
            &ExpandListModel::chevronChanged);
    AppNotificationCenter::shared()->observe(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive), this,
                                             [this](const QVariantMap &) {
                                                 // Each activation brings the chevron back half a
                                                 // second later, with a linear fade, unless it is
                                                 // already visible.
                                                 Dispatch::after(becomeActiveDelayMs, this, [this] {
                                                     showChevronAfterBecomingActive();
                                                 });
                                             });
}

void ExpandListModel::setLatestRandomPhotoIds(const QStringList &ids)
{
    if (m_ids == ids)
        return;
    m_ids = ids;
    emit latestRandomPhotoIdsChanged();
    // Before the strip first comes on screen its appearance loads them.
    if (!m_everShown)
        return;
    // photoCount is still the old count here: a set arriving into an empty strip shows the chevron
    // at once and restarts its idle clock.
    if (photoCount() == 0) {
        m_lastHoverAt = Clock::shared()->now();
        setShowChevron(true, atOnce);
    }
    loadPhotos();
}

void ExpandListModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (shown) {
        m_everShown = true;
        loadPhotos();
        // Every appearance restarts the idle timer, not only the first one.
        m_timer->start(tickMs);
    } else {
        // While off screen no idle check runs, so the chevron cannot fade out unseen.
        m_timer->stop();
    }
}

bool ExpandListModel::showsTip() const
{
    // The tip stays until the first toggle stamps showMoreRandomWallpaperFirstEventAt; any value
    // under 1 counts as never clicked.
    return showsChevron() && Preferences::shared()->showMoreRandomWallpaperFirstEventAt() < 1;
}

void ExpandListModel::loadPhotos()
{
    // Copies, so that the cards stay valid when the engine deletes the records of this set.
    const QList<PhotoPtr> copies = detachedCopy(Photo::photosWithIds(m_ids));
    // Fold and chevron state are captured before the reset because both depend on photoCount,
    // which the replace changes.
    const bool wasUnfolded = isUnfolded();
    const bool hadChevron = showsChevron();
    // The whole set is swapped, so a model reset is used instead of per-row notifications.
    beginResetModel();
    m_feed->photoModel()->replace(copies);
    endResetModel();
    emit photosChanged();
    if (wasUnfolded != isUnfolded())
        emit foldChanged();
    if (hadChevron != showsChevron()) {
        // The chevron comes and goes with the set at once.
        setChevronFade(atOnce);
        emit chevronChanged();
    }
}

void ExpandListModel::toggleExpanded()
{
    Preferences *prefs = Preferences::shared();
    // Only the first click is stamped; later clicks keep that time, which the tip and the idle
    // fade read.
    if (prefs->showMoreRandomWallpaperFirstEventAt() < 1)
        prefs->setShowMoreRandomWallpaperFirstEventAt(Clock::shared()->now());
    const int n = photoCount();
    // Example with 3 photos: showCount 1 becomes 3. The next click gives 1 when sticky, else 0.
    // With 1 photo and sticky, showCount 1 already covers it, so a click gives 0 and the next
    // gives 1 again.
    if (m_showCount < n)
        setShowCount(n);
    else if (prefs->isShowStickyRandomWallpapers())
        setShowCount(n == 1 ? 0 : 1);
    else
        setShowCount(0);
    // The count logged is the one after the change.
    Analytics::logEvent(QStringLiteral("random_expanded_click"), {{QStringLiteral("count"), QString::number(m_showCount)}});
}

void ExpandListModel::hover(bool inside)
{
    if (m_isHover != inside) {
        m_isHover = inside;
        emit isHoverChanged();
    }
    // Entering and leaving both count as activity and restart the idle clock.
    m_lastHoverAt = Clock::shared()->now();
    setShowChevron(true, {Theme::animationDuration(), Theme::animationEasing()});
}

void ExpandListModel::setShowCount(int count)
{
    if (m_showCount == count)
        return;
    const int before = visibleCount();
    const bool wasUnfolded = isUnfolded();
    // Rows follow the clamped count. With 2 photos, showCount 0 to 5 inserts rows 0 to 1, while 5
    // to 2 changes no rows but still updates showCount.
    const int after = std::min(count, photoCount());
    if (after > before)
        beginInsertRows({}, before, after - 1);
    else if (after < before)
        beginRemoveRows({}, after, before - 1);
    m_showCount = count;
    if (after > before)
        endInsertRows();
    else if (after < before)
        endRemoveRows();
    emit showCountChanged();
    if (wasUnfolded != isUnfolded())
        emit foldChanged();
}

void ExpandListModel::setShowChevron(bool shown, Fade fade)
{
    if (m_isShowChevron == shown)
        return;
    // The fade is published before the visibility flips, so the view animates with the matching
    // duration and easing.
    setChevronFade(fade);
    m_isShowChevron = shown;
    emit isShowChevronChanged();
    emit chevronChanged();
}

void ExpandListModel::setChevronFade(Fade fade)
{
    if (m_chevronFade == fade)
        return;
    m_chevronFade = fade;
    emit chevronFadeChanged();
}

void ExpandListModel::hideChevronOnIdle()
{
    if (Preferences::shared()->showMoreRandomWallpaperFirstEventAt() <= 1)
        return; // the tip is not used yet: the chevron stays
    // The idle span must be exceeded: with the last hover at 100, a tick at 105 keeps the chevron
    // and one at 106 hides it.
    if (Clock::shared()->now() - m_lastHoverAt <= idleSeconds)
        return;
    setShowChevron(false, {idleFadeMs, QEasingCurve::Linear});
}

void ExpandListModel::showChevronAfterBecomingActive()
{
    // Already visible: no new fade, and the idle clock is left as it is.
    if (m_isShowChevron)
        return;
    m_lastHoverAt = Clock::shared()->now();
    setShowChevron(true, {Theme::linearAnimationDuration(), QEasingCurve::Linear});
}

int ExpandListModel::rowCount(const QModelIndex &parent) const
{
    // Rows beyond photoCount never appear, even when showCount is larger.
    return parent.isValid() ? 0 : visibleCount();
}

QVariant ExpandListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PhotoListModel *photos = m_feed->photoModel();
    // Visible rows are the feed's first rows, so the row number maps across unchanged.
    return photos->data(photos->index(index.row()), role);
}

QHash<int, QByteArray> ExpandListModel::roleNames() const
{
    // The feed's role names are reused, so delegates written for photo lists read these rows too.
    return m_feed->photoModel()->roleNames();
}
