/*
 * Both public openers check their argument and hand only what passes to launch, the one virtual
 * step, so a substitute sees only checked addresses; a refusal logs a warning and answers false.
 */
#include "ExternalOpener.h"

#include "Logging.h"
#include "Shared.h"
#include "WebAddress.h"

#include <QDesktopServices>
#include <QFileInfo>

ExternalOpener *ExternalOpener::shared()
{
    return Shared<ExternalOpener>::instance();
}

bool ExternalOpener::openWebAddress(const QUrl &url)
{
    if (!WebAddress::isWebAddress(url)) {
        qCWarning(lcPlatform) << "not opened (only http and https addresses with a host are):" << url.toDisplayString();
        return false;
    }
    return launch(url);
}

bool ExternalOpener::openFolder(const QString &path)
{
    const QFileInfo folder(path);
    // An empty path is refused before QFileInfo judges it, and a relative path is refused even
    // when it names an existing folder.
    if (path.isEmpty() || !folder.isAbsolute() || !folder.isDir()) {
        qCWarning(lcPlatform).noquote() << "not opened (not an existing folder):" << path;
        return false;
    }
    return launch(QUrl::fromLocalFile(path));
}

bool ExternalOpener::launch(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
