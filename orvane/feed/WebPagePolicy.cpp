#include "WebPagePolicy.h"

#include "ExternalOpener.h"
#include "Preferences.h"
#include "WebAddress.h"
#include "WebPageScript.h"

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

void WebPagePolicy::noteClick()
{
    m_unusedClick = true;
}

bool WebPagePolicy::openNewWindow(const QUrl &url, bool userInitiated)
{
    if (!userInitiated || !m_unusedClick)
        return false;
    m_unusedClick = false;
    return ExternalOpener::shared()->openWebAddress(url);
}
