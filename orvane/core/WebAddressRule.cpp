#include "WebAddressRule.h"

#include <QUrl>

namespace WebAddressRule {

bool holds(const QUrl &url)
{
    // QUrl gives the scheme in lower case, so "HTTPS:" counts too.
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

} // namespace WebAddressRule
