#pragma once

#include "AppcastItem.h"

#include <functional>

// The small windows of an update check the user asked for. A silent check shows none of them.
class UpdateDialogs
{
public:
    enum class Error { CheckFailed, FeedRefused, FeedInvalid, DownloadFailed, VerificationFailed, InstallFailed, NotUpdatable };

    virtual ~UpdateDialogs() = default;

    virtual void showUpToDate(const QString &currentVersion) = 0;
    // Asks whether to get `item` now. `installsInPlace`: the update replaces the running image and
    // relaunches it; otherwise the verified download is handed to the user. `answer` runs once.
    virtual void askToInstall(const AppcastItem &item, const QString &currentVersion, bool installsInPlace,
                              std::function<void(bool install)> answer) = 0;
    // Download progress; `cancel` stops the download.
    virtual void beginProgress(std::function<void()> cancel) = 0;
    virtual void updateProgress(qint64 received, qint64 total) = 0;
    virtual void endProgress() = 0;
    virtual void showError(Error error) = 0;
};
