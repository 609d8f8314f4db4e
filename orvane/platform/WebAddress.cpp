/*
 * Thin wrappers over WebAddressRule: the check is passed through unchanged, and parse returns an
 * empty QUrl for any text the strict parse or the rule rejects.
 */
#include "WebAddress.h"

#include "WebAddressRule.h"

namespace WebAddress {

bool isWebAddress(const QUrl &url)
{
    return WebAddressRule::holds(url);
}

QUrl parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

} // namespace WebAddress
