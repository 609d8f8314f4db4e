#pragma once

#include <QString>
#include <QUrl>

// The one rule for addresses that come from outside (the service, a push, a web page) and are to
// be opened, shown or downloaded: an absolute http or https address with a host. Anything else (a
// "file:" address, "javascript:", "data:", a relative or host-less address) could start a local
// program, open or copy a local file, or run script, and is refused by every caller.
namespace WebAddress {

// Whether `url` is a valid http or https address with a non-empty host (core's WebAddressRule,
// which analytics applies too).
bool isWebAddress(const QUrl &url);
// The web address a text names, parsed strictly (no stray spaces or characters); an empty QUrl
// when the text is no web address.
QUrl parse(const QString &text);

} // namespace WebAddress
