#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// How the photo cards shown over one owner (a list's feed, the strip's photos, the open library
// page) look beyond their photo: which of them look busy while their photo is being set as the
// desktop picture or saved. Cards come and go as they scroll and as the popover lets its content
// go while a set runs on: the look lives here, with the cards' owner, so that a card made again
// over the same photo looks as its predecessor did, and the end of the set reaches it. GUI thread
// only.
class PhotoCardStates : public QObject
{
    Q_OBJECT

public:
    // The states kept with `owner`, made as its child on first use.
    static PhotoCardStates *of(QObject *owner);

    bool isBusy(const QString &photoId) const { return m_busy.contains(photoId); }
    void setBusy(const QString &photoId, bool busy);

signals:
    void busyChanged(const QString &photoId);

private:
    explicit PhotoCardStates(QObject *owner);

    QSet<QString> m_busy;
};
