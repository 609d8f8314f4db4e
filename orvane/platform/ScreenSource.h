#pragma once

#include "ScreenInfo.h"

#include <QList>
#include <QObject>

// Where the current screens come from. The shared source follows QScreen on the GUI thread and
// keeps a snapshot that worker threads may read at any time; tests put a fake screen list in its
// place with Shared<ScreenSource>::replace().
class ScreenSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The screens now, the main screen first. Callable from any thread.
    virtual QList<ScreenInfo> screens() const = 0;

    // The shared source; made on first use, which must be on the GUI thread.
    static ScreenSource *shared();

    // Whether both lists place the same screens (by id) on the same pixel rectangles, whatever
    // their order: all that a picture spanning the screens depends on.
    static bool sameLayout(const QList<ScreenInfo> &a, const QList<ScreenInfo> &b);

Q_SIGNALS:
    // The screens' ids or pixel rectangles changed (not merely their work areas, scale or order).
    // Emitted on the GUI thread.
    void layoutChanged();

protected:
    // For sources that took a new snapshot: tells the listeners when its layout differs.
    void announce(const QList<ScreenInfo> &before, const QList<ScreenInfo> &after);
};
