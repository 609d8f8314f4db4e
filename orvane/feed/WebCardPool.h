#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class WebCardAddresses;

// Keeps the web pages of web cards that scrolled out of view, so that a card coming back shows
// its page as it was instead of loading it again. A feed page holds one pool; the pages it keeps
// belong to `keeper` (hidden while kept) and at most `keptPages` of them are kept, the longest
// unused going first. A page goes back only to a card of the same address and page type. Where
// each card's page goes is noted in `addresses` (the list's, which outlive the pool): a card whose
// page is no longer kept gets a new page at the address its last one showed.
class WebCardPool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *keeper READ keeper WRITE setKeeper NOTIFY keeperChanged)
    Q_PROPERTY(WebCardAddresses *addresses READ addresses WRITE setAddresses NOTIFY addressesChanged)
    Q_PROPERTY(int keptCount READ keptCount NOTIFY keptCountChanged)

public:
    static constexpr int keptPages = 3;

    explicit WebCardPool(QObject *parent = nullptr);

    QQuickItem *keeper() const { return m_keeper; }
    void setKeeper(QQuickItem *keeper);
    WebCardAddresses *addresses() const;
    void setAddresses(WebCardAddresses *addresses);
    int keptCount() const { return int(m_kept.size()); }

    // Shows a page of `url` with `pageType` filling `holder`: a kept one when there is one,
    // else a new one. None when there is no keeper or the page cannot be made.
    Q_INVOKABLE QQuickItem *attach(QQuickItem *holder, const QUrl &url, const QString &pageType);
    // The card of `page` is going: the page is hidden and kept (its holder's end does this too).
    Q_INVOKABLE void detach(QQuickItem *page);

signals:
    void keeperChanged();
    void addressesChanged();
    void keptCountChanged();

private slots:
    // A page's address changed (the sender).
    void pageMoved();

private:
    struct Kept
    {
        QString key;
        QPointer<QQuickItem> page;
    };

    QQuickItem *makePage(const QUrl &url, const QString &pageType);

    QPointer<QQuickItem> m_keeper;
    QPointer<WebCardAddresses> m_addresses;
    QList<Kept> m_kept; // longest unused first
    QHash<QQuickItem *, QString> m_keys;
    QHash<QQuickItem *, QList<QMetaObject::Connection>> m_holders;
};
