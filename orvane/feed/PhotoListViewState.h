#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class PhotosManager;

// What one photo list's page shows that must outlive the page: how far down it is scrolled. The
// popover lets its views go after a while closed; a page made again over the same list starts
// where the last one was left. A new refresh stamp of the feed (a first page that went ahead, its
// current tab tapped) sends the page back to its top, also while no page exists. GUI thread only.
class PhotoListViewState : public QObject
{
    Q_OBJECT

public:
    explicit PhotoListViewState(PhotosManager *feed, QObject *parent = nullptr);

    PhotosManager *feed() const { return m_feed; }
    // How far the top of the page lies below the top of its content (0: at its top).
    qreal contentOffset() const { return m_contentOffset; }
    void setContentOffset(qreal offset);

signals:
    void contentOffsetChanged();
    // The feed took a refresh stamp other than the last one seen: its page goes to the top.
    void refreshed();

private:
    void refreshStamped();

    QPointer<PhotosManager> m_feed;
    qreal m_contentOffset = 0;
    std::optional<qint64> m_seenRefreshAt;
};
