#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What a web view of the service's pages may load, which of its documents get the device token,
// and which of its new windows open. Asked for every main-frame navigation (the first load, links,
// `location` changes, redirects, history moves), so the token follows the address of each
// document and never another site's page. A page never opens a window by itself: only a
// new-window request that the user started with a click in this page goes to the default browser,
// at most one per click; a script (on a timer, in a hidden page) opens nothing. One policy per web
// view.
class WebPagePolicy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The type of the list or entry that showed the page ("web", "webapp").
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    // The web view whose clicks count: a mouse press its window receives inside the shown view is
    // a click (noticed before the page sees it, and passed on untouched).
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    explicit WebPagePolicy(QObject *parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString &type);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    // Whether the view may show `url` as its page: http and https addresses with a host only.
    Q_INVOKABLE static bool mayShow(const QUrl &url);
    // The script a document at `url` gets at its creation; empty for none. The stored token is
    // read at each call, so a token stored since the page opened reaches its next documents.
    Q_INVOKABLE QString scriptFor(const QUrl &url) const;
    // The user pressed a mouse button in the page (the view's window tells it): the next
    // new-window request the page starts may open.
    void noteClick();
    // The page asked for `url` in a new window (`userInitiated` as the web engine tells it). The
    // default browser opens it (http and https only) when the user started it and a click not yet
    // used is there; the click is then used. Whether the browser was asked to open it.
    Q_INVOKABLE bool openNewWindow(const QUrl &url, bool userInitiated);

signals:
    void typeChanged();
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);

    QString m_type;
    QPointer<QQuickItem> m_view;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChanged;
    bool m_unusedClick = false;
};
