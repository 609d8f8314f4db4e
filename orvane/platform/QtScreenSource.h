#pragma once

#include "ScreenSource.h"

#include <QMutex>
#include <QObject>

class QScreen;

// The screens as Qt reports them. It lives on the GUI thread and takes a new snapshot whenever a
// screen is added, removed or changes; screens() hands out the latest snapshot to any thread.
class QtScreenSource final : public QObject, public ScreenSource
{
    Q_OBJECT
public:
    explicit QtScreenSource(QObject *parent = nullptr);

    QList<ScreenInfo> screens() const override;

private:
    void watchScreen(QScreen *screen);
    void refresh();

    mutable QMutex m_mutex;
    QList<ScreenInfo> m_snapshot;
};
