/*
 * Holds spare decoder processes in a deque, oldest first, inside a State shared with idle timers.
 * keep() arms a timer that ends the spare by id after idleMs, then queues it with its time; take()
 * hands out the oldest one still running. Both first sweep out spares idle for idleMs or more.
 * Removed processes go into a local container, so they are ended as it goes, after the mutex is
 * released.
 */
#include "HeifDecoderPool.h"

#include "Clock.h"
#include "HeifDecoderTimer.h"

#include <QMutex>

#include <atomic>
#include <deque>
#include <vector>

namespace {

struct Kept
{
    quint64 id = 0;
    qint64 since = 0; // monotonic ms
    std::unique_ptr<HeifDecoderProcess> process;
};

qint64 now()
{
    return Clock::shared()->monotonicMs();
}

} // namespace

struct HeifDecoderPool::State
{
    mutable QMutex mutex;
    std::deque<Kept> kept; // the one kept first at the front
    std::atomic<quint64> nextId{1};

    // Takes out those idle too long, to be ended outside the lock. Under the lock.
    void takeIdle(std::vector<Kept> *out)
    {
        const qint64 at = now();
        for (auto it = kept.begin(); it != kept.end();) {
            if (at - it->since >= DecoderProtocol::idleMs) {
                out->push_back(std::move(*it));
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
    }

    void end(quint64 id)
    {
        std::vector<Kept> ended; // ended outside the lock
        QMutexLocker lock(&mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->id == id) {
                ended.push_back(std::move(*it));
                // Erasing invalidates the iterator, hence the break; an id already taken or swept
                // matches nothing and ends nothing.
                kept.erase(it);
                break;
            }
        }
        lock.unlock();
    }
};

HeifDecoderPool::HeifDecoderPool()
    : m_state(std::make_shared<State>())
{
}

HeifDecoderPool::~HeifDecoderPool()
{
    // The swapped-out spares are ended as all goes at the end of the destructor, with the mutex
    // already free.
    std::deque<Kept> all;
    QMutexLocker lock(&m_state->mutex);
    all.swap(m_state->kept);
    lock.unlock();
}

void HeifDecoderPool::keep(std::unique_ptr<HeifDecoderProcess> spare)
{
    std::vector<Kept> ended;
    const quint64 id = m_state->nextId++;
    // Its end asked for before it can be seen kept: whoever sees it kept sees its end on the way.
    HeifDecoderTimer::after(DecoderProtocol::idleMs, [state = std::weak_ptr<State>(m_state), id] {
        if (const std::shared_ptr<State> kept = state.lock())
            kept->end(id);
    });
    QMutexLocker lock(&m_state->mutex);
    m_state->takeIdle(&ended);
    m_state->kept.push_back(Kept{id, now(), std::move(spare)});
    lock.unlock();
}

std::unique_ptr<HeifDecoderProcess> HeifDecoderPool::take()
{
    std::vector<Kept> ended;
    QMutexLocker lock(&m_state->mutex);
    m_state->takeIdle(&ended);
    std::unique_ptr<HeifDecoderProcess> found;
    while (!found && !m_state->kept.empty()) {
        Kept first = std::move(m_state->kept.front());
        m_state->kept.pop_front();
        // hasEnded() reaps a spare that died while kept; that spare is set aside to be ended with
        // the rest, and the next one is tried.
        if (!first.process->hasEnded())
            found = std::move(first.process);
        else
            ended.push_back(std::move(first));
    }
    lock.unlock();
    return found;
}

int HeifDecoderPool::size() const
{
    QMutexLocker lock(&m_state->mutex);
    return int(m_state->kept.size());
}
