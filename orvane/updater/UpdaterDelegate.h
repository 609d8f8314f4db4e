#pragma once

#include "AppcastItem.h"

#include <QUrl>
#include <functional>

// What the update controller asks of its owner and tells it. Called on the GUI thread.
class UpdaterDelegate
{
public:
    virtual ~UpdaterDelegate() = default;

    // The feed to read, asked afresh at every check.
    virtual QUrl feedUrl() const = 0;
    virtual void didFindValidUpdate(const AppcastItem &item) = 0;
    virtual void didNotFindUpdate() = 0;
    // A verified update waits to be installed when the application quits; `installNow` installs it
    // at once and relaunches.
    virtual void willInstallUpdateOnQuit(const AppcastItem &item, std::function<void()> installNow) = 0;
    // An installation failed; a waiting update it was for is dropped (its install-now step does
    // nothing from now on).
    virtual void didFailToInstallUpdate() = 0;
    // Whether updates may be downloaded and installed without the user asking (the user's
    // "Update automatically").
    virtual bool allowsAutomaticUpdates() const = 0;
};
