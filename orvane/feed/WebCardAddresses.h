#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the pages of a list's web cards were last, by card (WebCardPool's key of the entry's link
// and page type). A card whose page has gone (let go with the popover's content, or dropped by
// the feed page's pool) is made again at that address instead of its entry's link, so that it
// shows what its predecessor showed. Kept with the list for the process; GUI thread only.
class WebCardAddresses : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit WebCardAddresses(QObject *parent = nullptr);

    // The address the card's page was at last, or `link` when none is known.
    QUrl address(const QString &card, const QUrl &link) const { return m_addresses.value(card, link); }
    void setAddress(const QString &card, const QUrl &address);

private:
    QHash<QString, QUrl> m_addresses;
};
