#include "WebAddress.h"

namespace WebAddress {

bool isWebAddress(const QUrl &url)
{
    // QUrl gives the scheme in lower case, so "HTTPS:" counts too.
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

QUrl parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

} // namespace WebAddress
