#pragma once

#include <QString>
#include <QUrl>

// Opens addresses from the service (a photo's link, the site's pages) in the default browser, and
// only when they are absolute http or https addresses with a host: a link must not start a local
// program or open a local file.
namespace WebLink {

// The address a text names when it may be opened; empty otherwise.
QUrl parse(const QString &text);
bool isOpenable(const QUrl &url);
// Opens the address when it may be; false when it was refused or the desktop could not open it.
bool open(const QUrl &url);

} // namespace WebLink
