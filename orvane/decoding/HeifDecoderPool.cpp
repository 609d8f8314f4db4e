#include "HeifDecoderPool.h"

#include "Clock.h"
#include "Logging.h"

#include <QMutex>

#include <atomic>
#include <optional>
#include <vector>

namespace {

struct Kept
{
    quint64 id = 0;
    qint64 since = 0; // monotonic ms
    DecodeBudget::Ticket held;
    std::unique_ptr<HeifDecoderProcess> process; // ended before its share is given back
};

// What `process` keeps beyond its size once ready; none when it is not fit to be used again.
std::optional<qint64> keptBytes(HeifDecoderProcess &process)
{
    if (process.hasEnded())
        return std::nullopt;
    if (!process.isQuiet()) {
        qCDebug(lcDecoder) << "HEIF decoder" << process.pid() << "ended: it said what it was not asked";
        return std::nullopt;
    }
    const std::optional<qint64> mapped = process.mappedBytes();
    if (!mapped)
        return std::nullopt;
    const qint64 kept = qMax<qint64>(0, *mapped - process.readyBytes());
    if (kept > qint64(DecoderProtocol::retainBytes)) {
        qCDebug(lcDecoder) << "HEIF decoder" << process.pid() << "ended: it keeps" << kept / (1024 * 1024) << "MiB";
        return std::nullopt;
    }
    return kept;
}

qint64 now()
{
    return Clock::shared()->monotonicMs();
}

} // namespace

struct HeifDecoderPool::State
{
    QMutex mutex;
    std::vector<Kept> kept; // the one kept last at the back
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
        std::vector<Kept> ended;
        QMutexLocker lock(&mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->id == id) {
                ended.push_back(std::move(*it));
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
    std::vector<Kept> all;
    QMutexLocker lock(&m_state->mutex);
    all.swap(m_state->kept);
    lock.unlock();
}

void HeifDecoderPool::keep(std::unique_ptr<HeifDecoderProcess> process, DecodeBudget *budget)
{
    const std::optional<qint64> bytes = keptBytes(*process);
    if (!bytes)
        return;
    std::vector<Kept> ended;
    const quint64 id = m_state->nextId++;
    // Held under the lock, so that a call to give it back finds it kept.
    QMutexLocker lock(&m_state->mutex);
    m_state->takeIdle(&ended);
    std::optional<DecodeBudget::Ticket> held =
        budget->tryAcquireReturnable(*bytes, [state = std::weak_ptr<State>(m_state), id] {
            if (const std::shared_ptr<State> kept = state.lock())
                kept->end(id);
        });
    if (!held) {
        qCDebug(lcDecoder) << "HEIF decoder" << process->pid() << "ended: no room to keep it";
        lock.unlock();
        return;
    }
    m_state->kept.push_back(Kept{id, now(), std::move(*held), std::move(process)});
    lock.unlock();
}

std::unique_ptr<HeifDecoderProcess> HeifDecoderPool::take()
{
    std::vector<Kept> ended;
    QMutexLocker lock(&m_state->mutex);
    m_state->takeIdle(&ended);
    std::unique_ptr<HeifDecoderProcess> found;
    while (!found && !m_state->kept.empty()) {
        Kept last = std::move(m_state->kept.back());
        m_state->kept.pop_back();
        if (keptBytes(*last.process))
            found = std::move(last.process);
        ended.push_back(std::move(last)); // its share, and the process when it is not fit
    }
    lock.unlock();
    return found;
}
