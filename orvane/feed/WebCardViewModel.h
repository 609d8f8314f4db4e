#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A web entry of a photo feed ("web" or "webapp"): a 280 × 160 card whose web page of the
// entry's link is made when the card first comes on screen and lives as long as the card.
class WebCardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString type MEMBER m_type NOTIFY entryChanged)
    Q_PROPERTY(QString link MEMBER m_link NOTIFY entryChanged)
    // The page address (http or https only); empty until the card appears.
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool hasUrl READ hasUrl NOTIFY urlChanged)

public:
    static constexpr qreal width = 280;
    static constexpr qreal height = 160;

    explicit WebCardViewModel(QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    bool hasUrl() const { return !m_url.isEmpty(); }

    // The card came on screen.
    Q_INVOKABLE void appear();

signals:
    void entryChanged();
    void urlChanged();

private:
    QString m_type, m_link;
    QUrl m_url;
};
