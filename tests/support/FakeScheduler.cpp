/*
 * Runs scheduled steps in virtual time. schedule stores each step with a due time (current virtual
 * time plus a non-negative delay). advance repeatedly takes the earliest due step, ties going to
 * the lower id, moves time to it, runs it and pumps events. Each time change moves the attached
 * FakeClock by the same amount. ScopedFakeTime owns both and installs them as shared only after
 * both exist.
 */
#include "FakeScheduler.h"

#include "FakeClock.h"

#include <QCoreApplication>
#include <algorithm>

FakeScheduler::FakeScheduler(FakeClock *clock)
    : m_clock(clock)
    , m_clockBase(clock ? clock->nowMs() : 0)
{
}

Scheduler::TaskId FakeScheduler::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    // Ids grow from 1, so ordering by id is ordering by scheduling.
    const TaskId id = m_next++;
    m_delays.append(delayMs);
    // A negative delay is clamped: -5 at time 100 falls due at 100. hasContext is recorded because
    // the QPointer becomes null once the context dies, which would look the same as no context.
    m_tasks.append({id, m_time + std::max<qint64>(0, delayMs), context, context != nullptr, std::move(fn)});
    return id;
}

void FakeScheduler::cancel(TaskId id)
{
    // An unknown or already-run id removes nothing.
    m_tasks.removeIf([id](const Task &t) { return t.id == id; });
}

void FakeScheduler::setTime(qint64 t)
{
    if (m_clock)
        m_clock->setNowMs(m_clock->nowMs() + (t - m_time));
    m_time = t;
}

void FakeScheduler::advance(qint64 ms)
{
    const qint64 target = m_time + std::max<qint64>(0, ms);
    QCoreApplication::processEvents();
    for (;;) {
        auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task &a, const Task &b) {
            return a.due != b.due ? a.due < b.due : a.id < b.id;
        });
        if (next == m_tasks.end() || next->due > target)
            break;
        // The step is moved out and erased before it runs, so it may schedule or cancel steps; new
        // steps due by the target run in this same advance.
        Task task = std::move(*next);
        m_tasks.erase(next);
        setTime(task.due);
        // A step whose context was destroyed is dropped, though time still moves to its due time.
        if (task.hasContext && !task.context)
            continue;
        task.fn();
        QCoreApplication::processEvents();
    }
    // Time ends at the target even when no step was due.
    setTime(target);
    QCoreApplication::processEvents();
}

ScopedFakeTime::ScopedFakeTime(qint64 startMs)
    : m_clock(std::make_unique<FakeClock>(startMs))
    , m_scheduler(std::make_unique<FakeScheduler>(m_clock.get()))
{
    Clock::setShared(m_clock.get());
    Scheduler::setShared(m_scheduler.get());
}

ScopedFakeTime::~ScopedFakeTime()
{
    // Cleared in the reverse order of installation.
    Scheduler::setShared(nullptr);
    Clock::setShared(nullptr);
}

FakeClock &ScopedFakeTime::clock()
{
    return *m_clock;
}
