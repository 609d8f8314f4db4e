/*
 * A SchedulerTimer calls tick, which queues three refresh steps on the main queue. stop() sets a
 * flag that those steps and the wake handler both check, so no refresh or restart happens after
 * it. Sleep only stops the timer, and a wake restarts it after a short delay unless the heartbeat
 * was stopped.
 */
#include "Heartbeat.h"

#include "Dispatch.h"
#include "Scheduler.h"
#include "ShellServices.h"

Heartbeat::Heartbeat(ShellServices *services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_timer(new SchedulerTimer(this))
{
    connect(m_timer, &SchedulerTimer::timeout, this, &Heartbeat::tick);
}

void Heartbeat::start()
{
    m_isSleeping = false;
    m_timer->start(intervalMs);
}

bool Heartbeat::isRunning() const
{
    return m_timer->isActive();
}

void Heartbeat::stop()
{
    // The flag is what stops already queued steps; stopping the timer alone would let them run.
    m_isStopped = true;
    m_timer->stop();
}

void Heartbeat::tick()
{
    // Three blocks of their own, so other main-queue work may run between them (a stop too).
    const auto step = [this](void (ShellServices::*refresh)()) {
        // Each step is queued on its own with this object as context, and checks the stop flag
        // when it runs, not when it was queued.
        Dispatch::main(this, [this, refresh] {
            if (!m_isStopped)
                (m_services->*refresh)();
        });
    };
    step(&ShellServices::refreshApp);
    step(&ShellServices::refreshDesktopImage);
    step(&ShellServices::refreshLists);
}

void Heartbeat::handleWillSleep()
{
    m_isSleeping = true;
    m_timer->stop();
}

void Heartbeat::handleDidWake()
{
    if (m_isStopped)
        return;
    m_services->postponeOverdueRandomChange();
    // The flag is checked again after the delay, since stop() may come during those 0.3 s.
    Dispatch::after(restartAfterWakeMs, this, [this] {
        if (!m_isStopped)
            start();
    });
}
