#pragma once

#include "ExpandListModel.h"
#include "WebCardAddresses.h"
#include "PhotosManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ListsManager;
class PhotoListViewState;
class Preferences;

// The behaviour of one photo list's page: what it shows (nothing yet, a busy indicator, the
// server-busy view, or the photos of its feed), when it asks its feed for the first or the next
// page, the refresh tap, and when it scrolls back to its top. The page's list is given once, by
// id; its feed is that list's PhotosManager (made on first use). GUI thread only.
class PhotoListViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString listId READ listId WRITE setListId NOTIFY feedChanged)
    Q_PROPERTY(PhotosManager *feed READ feed NOTIFY feedChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The strip of the latest auto-changing wallpapers over the cards, kept with the list.
    Q_PROPERTY(bool showsStrip READ showsStrip NOTIFY showsStripChanged)
    Q_PROPERTY(ExpandListModel *strip READ strip NOTIFY stripChanged)
    // Where the list's web cards' pages were, for the page's pool.
    Q_PROPERTY(WebCardAddresses *webCardAddresses READ webCardAddresses NOTIFY feedChanged)
    // Set by the view while the end marker below the last card is in view.
    Q_PROPERTY(bool endMarkerVisible READ endMarkerVisible WRITE setEndMarkerVisible NOTIFY endMarkerVisibleChanged)
    Q_PROPERTY(int reachTop READ reachTop NOTIFY reachTopChanged)
    Q_PROPERTY(int appearCount READ appearCount NOTIFY appearCountChanged)
    // The popover shows the page: the server-busy view reports each time it comes on screen,
    // with the popover's showing as with the feed's change.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // How far the page is scrolled below its top; kept with the list, so that a page made again
    // (the popover lets its content go while closed) is put back where the last one was left.
    Q_PROPERTY(qreal contentOffset READ contentOffset WRITE setContentOffset NOTIFY contentOffsetChanged)

public:
    // Blank: never fetched and not loading; ServerBusy: fetched before, still no photos.
    enum State { Blank, Loading, ServerBusy, Photos };
    Q_ENUM(State)

    static constexpr int fetchOnAppearDelayMs = 50;

    explicit PhotoListViewModel(QObject *parent = nullptr);

    QString listId() const { return m_listId; }
    void setListId(const QString &listId);
    PhotosManager *feed() const { return m_feed; }
    State state() const { return m_state; }
    bool showsStrip() const;
    ExpandListModel *strip() const;
    WebCardAddresses *webCardAddresses() const;
    bool endMarkerVisible() const { return m_endMarkerVisible; }
    void setEndMarkerVisible(bool visible);
    int reachTop() const { return m_reachTop; }
    int appearCount() const;
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    qreal contentOffset() const;
    void setContentOffset(qreal offset);

    // Entries of these types get a web card, every other one (none included) a photo card.
    Q_INVOKABLE static bool isWebEntry(const QString &type);

    // The page came on screen: the first time in the list's life, the first page is asked for
    // 0.05 s later when the list is current, the feed holds no photos and is not loading. A page
    // made again over the list has appeared before and asks only for a feed never fetched (its
    // list may have become current while no page was there).
    Q_INVOKABLE void firstAppear();
    // A card came into view: the anchor card (the third from the end) asks for the next page.
    Q_INVOKABLE void loadMoreAtAnchor(const QString &photoId);
    // The end marker came into view: the next page, when there are photos.
    Q_INVOKABLE void loadMoreAtEnd();
    // The spinner button: unless loading, counts the tap, logs "freshen_photos" and asks for the
    // first page.
    Q_INVOKABLE void freshen();
    // The server-busy view's retry: "server_busy_try_again_tap", then the first page.
    Q_INVOKABLE void retryAfterServerBusy();
    // The server-busy view's "Contact us": the site's feedback page, then its event.
    Q_INVOKABLE void contactUs();

signals:
    void feedChanged();
    void stateChanged();
    void showsStripChanged();
    void stripChanged();
    void endMarkerVisibleChanged();
    void reachTopChanged();
    void appearCountChanged();
    void shownChanged();
    void contentOffsetChanged();
    // The feed was refreshed (a first page went ahead, or its current tab was tapped).
    void scrollToTop();

private:
    void fetchOnAppear();
    void fetchOnCurrentListChange();
    void updateState();
    bool showsServerBusy() const { return m_shown && m_state == ServerBusy; }
    void reportServerBusyIfNew(bool shownBefore);
    bool isCurrent() const;
    QString deviceId() const;

    QString m_listId;
    QPointer<PhotosManager> m_feed;
    QPointer<PhotoListViewState> m_viewState;
    QPointer<ListsManager> m_lists;
    QPointer<Preferences> m_prefs;
    State m_state = Blank;
    bool m_endMarkerVisible = false;
    bool m_shown = false;
    int m_reachTop = 0;
};
