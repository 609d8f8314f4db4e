/*
 * Decides what a web view may show and open. mayShow admits web addresses, and scriptFor gives the
 * page script for the current type. openNewWindow opens a new window through the external opener
 * at most once per left or middle press inside the view. Presses are seen through an event filter
 * on the view's window, and the filter follows the view from window to window.
 */
#include "WebPagePolicy.h"

#include "ExternalOpener.h"
#include "Preferences.h"
#include "WebAddress.h"
#include "WebPageScript.h"

#include <QMouseEvent>

WebPagePolicy::WebPagePolicy(QObject *parent)
    : QObject(parent)
{
}

void WebPagePolicy::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

bool WebPagePolicy::mayShow(const QUrl &url)
{
    return WebAddress::isWebAddress(url);
}

QString WebPagePolicy::scriptFor(const QUrl &url) const
{
    return WebPageScript::forPage(m_type, url, Preferences::shared()->deviceToken()).value_or(QString());
}

void WebPagePolicy::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    // The old view's windowChanged connection is dropped so that view no longer moves the filter.
    if (m_view)
        disconnect(m_windowChanged);
    m_view = view;
    if (m_view)
        m_windowChanged = connect(m_view, &QQuickItem::windowChanged, this, &WebPagePolicy::watchWindow);
    // Called directly for the new view's current window, because windowChanged only reports later
    // moves. A null view removes the filter.
    watchWindow(m_view ? m_view->window() : nullptr);
    emit viewChanged();
}

void WebPagePolicy::watchWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool WebPagePolicy::eventFilter(QObject *watched, QEvent *event)
{
    // Filtering on the window sees the press before any item inside handles it.
    if (event->type() == QEvent::MouseButtonPress && watched == m_window && m_view && m_view->isVisible()) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // The scene position is mapped into the view's coordinates. For example, a press at scene
        // (10, 10) on a 280 × 160 view placed at (0, 0) counts.
        if ((press->button() == Qt::LeftButton || press->button() == Qt::MiddleButton)
            && m_view->contains(m_view->mapFromScene(press->scenePosition())))
            noteClick();
    }
    // The press is only noted and never consumed, so the page still receives it.
    return QObject::eventFilter(watched, event);
}

void WebPagePolicy::noteClick()
{
    m_unusedClick = true;
}

bool WebPagePolicy::openNewWindow(const QUrl &url, bool userInitiated)
{
    // One press allows one window. A second request without a new press is refused and returns
    // false.
    if (!userInitiated || !m_unusedClick)
        return false;
    m_unusedClick = false;
    return ExternalOpener::shared()->openWebAddress(url);
}
