/*
 * Every setter returns early on an unchanged value. Those that change listId, currentListId or
 * shown call loadIfCurrent while the page is shown. That call sets the address from the link only
 * when construction is complete, nothing is loaded yet and the list is current. Changing the type
 * or link emits listChanged but keeps any address already set.
 */
#include "WebListViewModel.h"

#include "WebAddress.h"

WebListViewModel::WebListViewModel(QObject *parent)
    : QObject(parent)
{
}

void WebListViewModel::setListId(const QString &id)
{
    if (m_listId == id)
        return;
    m_listId = id;
    emit listChanged();
    // This only happens while the page is shown; a hidden page loads when setShown(true) arrives.
    if (m_shown)
        loadIfCurrent();
}

void WebListViewModel::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit listChanged();
}

void WebListViewModel::setLink(const QString &link)
{
    if (m_link == link)
        return;
    m_link = link;
    emit listChanged();
}

void WebListViewModel::componentComplete()
{
    m_complete = true;
    // loadIfCurrent ignored properties set during construction; the pending load is tried once
    // here.
    if (m_shown)
        loadIfCurrent();
}

void WebListViewModel::setCurrentListId(const QString &id)
{
    if (m_currentListId == id)
        return;
    m_currentListId = id;
    emit currentListIdChanged();
    if (m_shown)
        loadIfCurrent();
}

void WebListViewModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
    // Showing tries a load. Hiding clears the address, dropping the page, and notifies only when
    // there was an address.
    if (shown) {
        loadIfCurrent();
    } else if (!m_url.isEmpty()) {
        m_url.clear();
        emit urlChanged();
    }
}

void WebListViewModel::loadIfCurrent()
{
    // For example, with listId a and currentListId b nothing loads. Setting currentListId to a
    // while shown loads the link, and setting it back to b keeps the page loaded.
    if (!m_complete || !m_url.isEmpty() || m_listId != m_currentListId)
        return;
    const QUrl url = WebAddress::parse(m_link);
    if (url.isEmpty())
        return; // no usable link: the page stays empty
    m_url = url;
    emit urlChanged();
}
