#pragma once

#include <QObject>

class SchedulerTimer;
class ShellServices;

// The application's main loop: a one-second timer whose every tick queues three separate steps on
// the main queue, in this order: housekeeping, the wallpaper engine, the lists. Sleep stops it;
// wake lets the engine postpone an overdue change and starts it again 0.3 s later.
class Heartbeat : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 intervalMs = 1000;
    static constexpr qint64 restartAfterWakeMs = 300;

    explicit Heartbeat(ShellServices *services, QObject *parent = nullptr);

    // Starts ticking; a running heartbeat is replaced, so at most one runs.
    void start();
    // Stops for good, the program being about to end: the steps of a tick not yet run are dropped
    // and a wake does not start it again.
    void stop();
    void tick();
    void handleWillSleep();
    void handleDidWake();

    bool isRunning() const;
    bool isSleeping() const { return m_isSleeping; }

private:
    ShellServices *m_services;
    SchedulerTimer *m_timer;
    bool m_isSleeping = false;
    bool m_isStopped = false;
};
