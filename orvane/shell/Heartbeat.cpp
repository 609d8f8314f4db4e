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

void Heartbeat::tick()
{
    // Three blocks of their own, so other main-queue work may run between them.
    ShellServices *services = m_services;
    Dispatch::main(this, [services] { services->refreshApp(); });
    Dispatch::main(this, [services] { services->refreshDesktopImage(); });
    Dispatch::main(this, [services] { services->refreshLists(); });
}

void Heartbeat::handleWillSleep()
{
    m_isSleeping = true;
    m_timer->stop();
}

void Heartbeat::handleDidWake()
{
    m_services->postponeOverdueRandomChange();
    Dispatch::after(restartAfterWakeMs, this, [this] { start(); });
}
