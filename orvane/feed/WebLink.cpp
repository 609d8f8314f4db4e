/*
 * Accepts only valid, absolute http or https addresses with a host. parse trims the text and
 * parses it strictly. open logs and refuses any other address before handing the rest to the
 * desktop.
 */
#include "WebLink.h"

#include "Logging.h"

#include <QDesktopServices>

namespace WebLink {

QUrl parse(const QString &text)
{
    // Strict mode leaves malformed text invalid instead of repairing it, so it then fails
    // isOpenable.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return isOpenable(url) ? url : QUrl();
}

bool isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

bool open(const QUrl &url)
{
    if (!isOpenable(url)) {
        qCWarning(lcUi) << "not opened (only http and https links are):" << url.toDisplayString();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace WebLink
