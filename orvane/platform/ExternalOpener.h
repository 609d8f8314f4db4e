#pragma once

#include <QString>
#include <QUrl>

// Hands addresses to the desktop: web addresses to the default browser, local folders to the file
// manager. Both checks live here, so no caller can open a local file, a program or another scheme
// by accident: what is refused opens nothing and answers false. Tests put a subclass in place of
// the shared one (Shared<ExternalOpener>::replace) that records what would have been launched.
// GUI thread only.
class ExternalOpener
{
public:
    static ExternalOpener *shared();

    ExternalOpener() = default;
    virtual ~ExternalOpener() = default;
    ExternalOpener(const ExternalOpener &) = delete;
    ExternalOpener &operator=(const ExternalOpener &) = delete;

    // Opens `url` in the browser when it is a web address (see WebAddress); false when refused or
    // when the desktop could not open it.
    bool openWebAddress(const QUrl &url);
    // Shows `path` in the file manager when it is an absolute path of an existing folder; false
    // when refused or when the desktop could not open it.
    bool openFolder(const QString &path);

protected:
    // The desktop's own opening of an address that passed the checks.
    virtual bool launch(const QUrl &url);
};
