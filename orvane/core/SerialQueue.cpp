/*
 * async queues a task under the mutex and starts a drainer on Dispatch::global only when none
 * runs. The drainer runs tasks in order, each outside the lock, and clears running under the lock
 * once the queue is empty.
 */
#include "SerialQueue.h"

#include "Dispatch.h"

#include <QMutex>
#include <QQueue>

struct SerialQueue::State
{
    QMutex mutex;
    QQueue<std::function<void()>> tasks;
    bool running = false; // a worker is draining the queue
};

SerialQueue::SerialQueue()
    : m_state(std::make_shared<State>())
{
}

void SerialQueue::async(std::function<void()> task)
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->tasks.enqueue(std::move(task));
        if (m_state->running)
            return;
        m_state->running = true;
    }
    // The drainer holds the state, not the queue, so it outlives the SerialQueue.
    Dispatch::global([state = m_state] { drain(state); });
}

void SerialQueue::drain(const std::shared_ptr<State> &state)
{
    for (;;) {
        std::function<void()> task;
        {
            QMutexLocker lock(&state->mutex);
            if (state->tasks.isEmpty()) {
                state->running = false;
                return;
            }
            task = state->tasks.dequeue();
        }
        task();
    }
}
