#include "WebCardViewModel.h"

#include "Photo.h"
#include "WebPagePolicy.h"

WebCardViewModel::WebCardViewModel(QObject *parent)
    : QObject(parent)
{
}

void WebCardViewModel::appear()
{
    if (!m_url.isEmpty())
        return;
    const PhotoPtr entry = Photo::make({.id = QStringLiteral("entry"), .type = m_type, .link = m_link});
    const QUrl url = entry ? entry->linkURL() : QUrl();
    if (!WebPagePolicy::mayShow(url))
        return; // no link, or one a web view must not load (file:, data:, javascript:, ...)
    m_url = url;
    emit urlChanged();
}
