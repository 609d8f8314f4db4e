#include "WebCardViewModel.h"

#include "WebAddress.h"

WebCardViewModel::WebCardViewModel(QObject *parent)
    : QObject(parent)
{
}

void WebCardViewModel::appear()
{
    if (!m_url.isEmpty())
        return;
    const QUrl url = WebAddress::parse(m_link);
    if (url.isEmpty())
        return; // no link, or one a web view must not load (file:, data:, javascript:, ...)
    m_url = url;
    emit urlChanged();
}
