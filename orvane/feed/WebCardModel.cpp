/*
 * Gives the card its page address and user script the first time it appears, built from the
 * entry's type and link.
 */
#include "WebCardModel.h"

#include "Photo.h"
#include "Preferences.h"
#include "WebPageScript.h"

WebCardModel::WebCardModel(QObject *parent)
    : QObject(parent)
{
}

void WebCardModel::appear()
{
    // Once set, the address stays, so later appearances do nothing.
    if (!m_url.isEmpty())
        return;
    const PhotoPtr entry = Photo::make({.id = QStringLiteral("entry"), .type = m_type, .link = m_link});
    const QUrl url = entry ? entry->linkURL() : QUrl();
    if (url.isEmpty())
        return;
    m_url = url;
    // A page without a script gets an empty one.
    m_userScript = WebPageScript::forPage(m_type, url, Preferences::shared()->deviceToken()).value_or(QString());
    emit urlChanged();
}
