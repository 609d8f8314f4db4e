#pragma once

#include "Scheduler.h"

#include <QList>
#include <QPointer>

class FakeClock;

// Runs scheduled steps in virtual time: advance() moves time forward and runs every step that
// falls due, in order of due time (then of scheduling). When given a FakeClock it moves that too,
// so Clock::now() inside a step reads the step's due time. Queued GUI-thread events are processed
// before and after each step.
class FakeScheduler final : public Scheduler
{
public:
    explicit FakeScheduler(FakeClock *clock = nullptr);

    TaskId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TaskId id) override;

    void advance(qint64 ms);
    // Runs only the steps already due (delay 0 and the like).
    void runDue() { advance(0); }
    qint64 elapsedMs() const { return m_time; }
    int pendingCount() const { return int(m_tasks.size()); }
    // Delays (in ms, relative to the time they were scheduled) of every step scheduled so far.
    const QList<qint64> &scheduledDelays() const { return m_delays; }

private:
    struct Task
    {
        TaskId id;
        qint64 due;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    void setTime(qint64 t);

    FakeClock *m_clock;
    qint64 m_time = 0;
    qint64 m_clockBase = 0;
    TaskId m_next = 1;
    QList<Task> m_tasks;
    QList<qint64> m_delays;
};

// Installs a fake clock and scheduler for the life of a test and restores the real ones after.
class ScopedFakeTime
{
public:
    explicit ScopedFakeTime(qint64 startMs = 1'700'000'000'000);
    ~ScopedFakeTime();
    FakeClock &clock();
    FakeScheduler &scheduler() { return *m_scheduler; }

private:
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeScheduler> m_scheduler;
};
