#pragma once

#include <QObject>
#include <QHash>
#include <QPointer>
#include <functional>

// Runs steps on the GUI thread after a delay. The real scheduler uses Qt timers; tests install a
// fake that runs the steps in virtual time, so no test waits for real time to pass.
class Scheduler
{
public:
    using TaskId = quint64;

    virtual ~Scheduler() = default;

    // Runs `fn` once after `delayMs`, unless `context` is destroyed first or the task is cancelled.
    virtual TaskId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) = 0;
    virtual void cancel(TaskId id) = 0;

    static Scheduler *shared();
    static void setShared(Scheduler *scheduler); // nullptr restores the real one
};

// The scheduler of the running application: one single-shot QTimer per task.
class TimerScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    TaskId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TaskId id) override;

private:
    TaskId m_next = 1;
    QHash<TaskId, QPointer<QObject>> m_timers;
};

// A repeating or single-shot timer that runs on the shared scheduler (and so on fake time in
// tests). It lives on the GUI thread.
class SchedulerTimer : public QObject
{
    Q_OBJECT
public:
    explicit SchedulerTimer(QObject *parent = nullptr);
    ~SchedulerTimer() override;

    void start(qint64 intervalMs, bool repeating = true);
    void stop();
    bool isActive() const { return m_task != 0; }
    qint64 interval() const { return m_interval; }

signals:
    void timeout();

private:
    void arm();

    qint64 m_interval = 0;
    bool m_repeating = true;
    Scheduler::TaskId m_task = 0;
};
