#pragma once

#include "MutterDisplayLayout.h"
#include "ScreenSource.h"

#include <QMutex>

class QScreen;

// The screens as Qt reports them, placed in real pixels by the display server's own layout:
// Mutter's display configuration when GNOME's compositor answers on the session bus, else the X
// server's RandR monitors. It lives on the GUI thread and takes a new snapshot whenever a screen
// is added, removed or changes (or Mutter says its monitors changed); screens() hands out the
// latest snapshot to any thread, and announces a snapshot whose layout differs from the one before.
class QtScreenSource final : public ScreenSource
{
    Q_OBJECT
public:
    explicit QtScreenSource(QObject *parent = nullptr);

    QList<ScreenInfo> screens() const override;

    // The display server's layout now: Mutter's (as last told), else X RandR's, else an empty one.
    MonitorLayout currentLayout() const;

private Q_SLOTS:
    void refresh();

private:
    void watchScreen(QScreen *screen);

    MutterDisplayLayout m_mutter;
    mutable QMutex m_mutex;
    QList<ScreenInfo> m_snapshot;
};
