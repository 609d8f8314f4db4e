/*
 * Leaves the list page's address empty until the component is complete, the page is shown and this
 * list is current. Each setter that can make those conditions true retries the load while the page
 * is shown. Hiding the page clears the address, so the next showing loads afresh.
 */
#include "WebListModel.h"

#include "WebAddress.h"

WebListModel::WebListModel(QObject *parent)
    : QObject(parent)
{
}

void WebListModel::setListId(const QString &id)
{
    if (m_listId == id)
        return;
    // A new list id may make this list the current one, so a shown page tries to load again.
    m_listId = id;
    emit listChanged();
    if (m_shown)
        loadIfCurrent();
}

void WebListModel::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit listChanged();
}

void WebListModel::setLink(const QString &link)
{
    if (m_link == link)
        return;
    m_link = link;
    // Changing the type or link only notifies; an address already loaded is not replaced.
    emit listChanged();
}

void WebListModel::componentComplete()
{
    m_complete = true;
    if (m_shown)
        loadIfCurrent();
}

void WebListModel::setCurrentListId(const QString &id)
{
    if (m_currentListId == id)
        return;
    m_currentListId = id;
    emit currentListIdChanged();
    if (m_shown)
        loadIfCurrent();
}

void WebListModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (shown) {
        loadIfCurrent();
    } else if (!m_url.isEmpty()) {
        m_url.clear();
        emit urlChanged();
    }
}

void WebListModel::loadIfCurrent()
{
    // Returns early once loaded, so the link is parsed at most once per showing. For example, when
    // shown with listId equal to currentListId and a valid link, the link loads; with differing
    // ids it waits.
    if (!m_complete || !m_url.isEmpty() || m_listId != m_currentListId)
        return;
    const QUrl url = WebAddress::parse(m_link);
    if (url.isEmpty())
        return; // no usable link: the page stays empty
    m_url = url;
    emit urlChanged();
}
