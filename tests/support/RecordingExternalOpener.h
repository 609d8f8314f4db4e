#pragma once

#include "ExternalOpener.h"
#include "Shared.h"

#include <QList>
#include <QUrl>

#include <functional>

// Installed as the shared opener for its lifetime: what passes the opener's checks is recorded
// instead of reaching the browser or the file manager; what they refuse is not recorded.
class RecordingExternalOpener final : public ExternalOpener
{
public:
    RecordingExternalOpener() { Shared<ExternalOpener>::replace(this); }
    ~RecordingExternalOpener() override { Shared<ExternalOpener>::reset(); }

    QList<QUrl> opened;
    // Also told of each launch, for tests that keep one log of several seams.
    std::function<void(const QUrl &)> onLaunch;
    // What the desktop answers.
    bool answer = true;

protected:
    bool launch(const QUrl &url) override
    {
        opened << url;
        if (onLaunch)
            onLaunch(url);
        return answer;
    }
};
