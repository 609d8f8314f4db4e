#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What a web view of the service's pages may load and which of its documents get the device
// token. Asked for every main-frame navigation (the first load, links, `location` changes,
// redirects, history moves), so the token follows the address of each document and never
// another site's page. Pages that ask for a new window go to the default browser instead.
class WebPagePolicy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The type of the list or entry that showed the page ("web", "webapp").
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)

public:
    explicit WebPagePolicy(QObject *parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString &type);

    // Whether the view may show `url` as its page: http and https addresses with a host only.
    Q_INVOKABLE static bool mayShow(const QUrl &url);
    // The script a document at `url` gets at its creation; empty for none. The stored token is
    // read at each call, so a token stored since the page opened reaches its next documents.
    Q_INVOKABLE QString scriptFor(const QUrl &url) const;
    // A page asked for `url` in a new window: the default browser opens it (http and https only).
    Q_INVOKABLE static void openOutside(const QUrl &url);

signals:
    void typeChanged();

private:
    QString m_type;
};
