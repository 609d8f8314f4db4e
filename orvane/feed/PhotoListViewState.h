#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class ExpandListModel;
class ListsManager;
class PhotosManager;
class Preferences;
class WebCardAddresses;

// What one photo list's page shows that must outlive the page: how far down it is scrolled, the
// strip of the latest auto-changing wallpapers over it with its fold and its photos, where its
// web cards' pages were, and whether it has appeared yet. The
// popover lets its views go after a while closed; a page made again over the same list starts
// where the last one was left. A new refresh stamp of the feed (a first page that went ahead, its
// current tab tapped) sends the page back to its top, also while no page exists. GUI thread only.
class PhotoListViewState : public QObject
{
    Q_OBJECT

public:
    PhotoListViewState(const QString &listId, PhotosManager *feed, QObject *parent = nullptr);

    PhotosManager *feed() const { return m_feed; }
    // How far the top of the page lies below the top of its content (0: at its top).
    qreal contentOffset() const { return m_contentOffset; }
    void setContentOffset(qreal offset);

    // The strip is placed on the first list's page while the auto-changing wallpaper is on. It is
    // made when placed and kept while it stays, following the engine's latest set also while no
    // page exists; placed again after it was removed, it starts afresh.
    bool showsStrip() const { return m_showsStrip; }
    // The strip last placed (it outlives its removal only until the next placing).
    ExpandListModel *strip() const;
    // Where the pages of the list's web cards were last.
    WebCardAddresses *webCardAddresses() const { return m_webCardAddresses; }
    // The list's page has come on screen: once in the program's run, whatever pages are made.
    bool didAppear() const { return m_appearCount > 0; }
    int appearCount() const { return m_appearCount; }
    // Counts the first appearance; whether this was it.
    bool noteFirstAppearance();

signals:
    void contentOffsetChanged();
    // The feed took a refresh stamp other than the last one seen: its page goes to the top.
    void refreshed();
    void showsStripChanged();
    void stripChanged();
    void appearCountChanged();

private:
    void refreshStamped();
    void updateStrip();

    QString m_listId;
    QPointer<PhotosManager> m_feed;
    QPointer<ListsManager> m_lists;
    QPointer<Preferences> m_prefs;
    qreal m_contentOffset = 0;
    std::optional<qint64> m_seenRefreshAt;
    bool m_showsStrip = false;
    QPointer<ExpandListModel> m_strip;
    WebCardAddresses *m_webCardAddresses;
    int m_appearCount = 0;
};
