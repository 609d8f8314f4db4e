#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The page script that hands the device token to a web page of the service, injected at document
// creation in the main frame only. Only "webapp" pages of the service's own hosts get it (https,
// or the loopback service in tests), and only while a token is stored. The script is made for one
// address and sets `window.userToken` only in a document of that address's origin, so a document
// the view reaches before the script is replaced (a redirect, a link) never gets it. The script
// holds a secret: it is never logged.
namespace WebPageScript {

// `text` as the inside of a single-quoted JavaScript string: quote, backslash, CR, LF, U+2028
// and U+2029 are escaped, so no token can end the literal or the statement.
QString quoted(const QString &text);

// The origin of `url` as a document's `location.origin` spells it ("https://host", with ":port"
// only when it is not the scheme's default).
QString originOf(const QUrl &url);

// The script for a page of `type` at `page`, with the stored `token`; none when the page gets
// no script.
std::optional<QString> forPage(const QString &type, const QUrl &page, const QString &token);

} // namespace WebPageScript
