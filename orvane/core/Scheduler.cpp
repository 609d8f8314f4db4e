/*
 * Every caller gets a test-installed scheduler if one is set, else one process-lifetime
 * TimerScheduler. SchedulerTimer sits on it: it schedules one single-shot task per period and,
 * when repeating, re-arms from inside that task.
 */
#include "Scheduler.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {
Scheduler *current = nullptr;

TimerScheduler *systemScheduler()
{
    // Parented to nothing and kept for the process: timers must outlive every manager.
    static TimerScheduler *s = new TimerScheduler;
    return s;
}
} // namespace

Scheduler *Scheduler::shared()
{
    return current ? current : systemScheduler();
}

void Scheduler::setShared(Scheduler *scheduler)
{
    current = scheduler;
}

Scheduler::TaskId TimerScheduler::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const TaskId id = m_next++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    // The entry is dropped before fn runs, so cancelling this id from fn does nothing; a task
    // given a context is skipped once that context has been destroyed.
    connect(timer, &QTimer::timeout, this, [this, id, timer, guard, hasContext, fn = std::move(fn)] {
        m_timers.remove(id);
        timer->deleteLater();
        if (hasContext && !guard)
            return;
        fn();
    });
    m_timers.insert(id, timer);
    // Clamped to QTimer's int range: -5 becomes 0 and 3000000000 becomes 2147483647 ms.
    timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void TimerScheduler::cancel(TaskId id)
{
    if (auto *timer = qobject_cast<QTimer *>(m_timers.take(id))) {
        timer->stop();
        timer->deleteLater();
    }
}

SchedulerTimer::SchedulerTimer(QObject *parent)
    : QObject(parent)
{
}

SchedulerTimer::~SchedulerTimer()
{
    stop();
}

void SchedulerTimer::start(qint64 intervalMs, bool repeating)
{
    stop();
    m_interval = intervalMs;
    m_repeating = repeating;
    arm();
}

void SchedulerTimer::stop()
{
    if (m_task) {
        Scheduler::shared()->cancel(m_task);
        m_task = 0;
    }
}

void SchedulerTimer::arm()
{
    // With this as context, the task is dropped when the timer object is destroyed. Re-arming
    // happens before the emit, so a slot that calls stop() or start() cancels the new task.
    m_task = Scheduler::shared()->schedule(m_interval, this, [this] {
        m_task = 0;
        if (m_repeating)
            arm();
        emit timeout();
    });
}
