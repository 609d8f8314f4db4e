#pragma once

#include "ScreenInfo.h"

#include <QList>

// Where the current screens come from. The shared source follows QScreen on the GUI thread and
// keeps a snapshot that worker threads may read at any time; tests put a fake screen list in its
// place with Shared<ScreenSource>::replace().
class ScreenSource
{
public:
    virtual ~ScreenSource() = default;

    // The screens now, the main screen first. Callable from any thread.
    virtual QList<ScreenInfo> screens() const = 0;

    // The shared source; made on first use, which must be on the GUI thread.
    static ScreenSource *shared();
};
