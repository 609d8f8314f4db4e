#pragma once

#include "PhotosManager.h"

#include <QAbstractListModel>
#include <algorithm>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class SchedulerTimer;

// The strip of the latest auto-changing wallpapers over the first feed: the photos of the set
// the engine applied last (detached copies of the stored records), folded to at most one card,
// with a chevron that unfolds and folds them. Until the chevron is first clicked a tip stands
// over it; from then on the chevron fades after more than five idle seconds (no pointer entering
// or leaving the strip) and comes back with the pointer or half a second after the application
// becomes active; each of these asks for its own fade (chevronFade*). Rows are the cards shown
// (the first `showCount` photos), with the roles of PhotoListModel; the photos themselves are in
// `feed`, a feed of their own that no list owns, where the photo cards find them.
class ExpandListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The engine's identifiers of the latest set (its owner, PhotoListViewState, follows the engine).
    Q_PROPERTY(QStringList latestRandomPhotoIds READ latestRandomPhotoIds WRITE setLatestRandomPhotoIds NOTIFY latestRandomPhotoIdsChanged)
    // The strip is on screen: its idle timer runs only then.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(PhotosManager *feed READ feed CONSTANT)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY photosChanged)
    Q_PROPERTY(int showCount READ showCount NOTIFY showCountChanged)
    Q_PROPERTY(bool isUnfolded READ isUnfolded NOTIFY foldChanged) // chevron up
    Q_PROPERTY(bool isHover READ isHover NOTIFY isHoverChanged)
    Q_PROPERTY(bool isShowChevron READ isShowChevron NOTIFY isShowChevronChanged)
    Q_PROPERTY(bool showsChevron READ showsChevron NOTIFY chevronChanged)
    Q_PROPERTY(bool showsTip READ showsTip NOTIFY chevronChanged)
    // How the view fades the chevron in or out for the latest change of `showsChevron`: over this
    // many milliseconds (0: at once) with this easing (a QEasingCurve::Type). Notified before
    // the change it is for.
    Q_PROPERTY(int chevronFadeDuration READ chevronFadeDuration NOTIFY chevronFadeChanged)
    Q_PROPERTY(int chevronFadeEasing READ chevronFadeEasing NOTIFY chevronFadeChanged)

public:
    static constexpr qint64 idleSeconds = 5;
    static constexpr qint64 tickMs = 1000;
    static constexpr qint64 becomeActiveDelayMs = 500;
    static constexpr int idleFadeMs = 500; // the fade out on idle, linear

    struct Fade
    {
        int duration; // ms; 0: at once
        int easing;   // QEasingCurve::Type
        bool operator==(const Fade &) const = default;
    };

    explicit ExpandListModel(QObject *parent = nullptr);

    QStringList latestRandomPhotoIds() const { return m_ids; }
    void setLatestRandomPhotoIds(const QStringList &ids);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    PhotosManager *feed() const { return m_feed; }
    int photoCount() const { return m_feed->photoModel()->rowCount(); }
    int showCount() const { return m_showCount; }
    bool isUnfolded() const { return m_showCount >= photoCount(); }
    bool isHover() const { return m_isHover; }
    bool isShowChevron() const { return m_isShowChevron; }
    bool showsChevron() const { return photoCount() > 0 && m_isShowChevron; }
    bool showsTip() const;
    int chevronFadeDuration() const { return m_chevronFade.duration; }
    int chevronFadeEasing() const { return m_chevronFade.easing; }
    qint64 lastHoverAt() const { return m_lastHoverAt; }
    const QList<PhotoPtr> &photos() const { return m_feed->photos(); }

    // A click on the divider row.
    Q_INVOKABLE void toggleExpanded();
    // The pointer entered (true) or left the strip.
    Q_INVOKABLE void hover(bool inside);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void latestRandomPhotoIdsChanged();
    void shownChanged();
    void photosChanged();
    void showCountChanged();
    void foldChanged();
    void isHoverChanged();
    void isShowChevronChanged();
    void chevronChanged();
    void chevronFadeChanged();

private:
    int visibleCount() const { return std::min(m_showCount, photoCount()); }
    void loadPhotos();
    void setShowCount(int count);
    void setShowChevron(bool shown, Fade fade);
    void setChevronFade(Fade fade);
    void hideChevronOnIdle();
    void showChevronAfterBecomingActive();

    PhotosManager *m_feed;
    SchedulerTimer *m_timer;
    QStringList m_ids;
    bool m_shown = false;
    bool m_everShown = false;
    int m_showCount;
    bool m_isHover = false;
    bool m_isShowChevron = true;
    Fade m_chevronFade;
    qint64 m_lastHoverAt;
};
