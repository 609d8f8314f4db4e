/*
 * Hands out shares of a fixed capacity in arrival order: each acquire draws a turn number and
 * waits until its turn is served and its amount fits. A Ticket returns its share when destroyed or
 * overwritten. Returnable shares carry a callback that a blocked acquirer runs once. A
 * thread-local pointer makes a nested acquire on the same thread take nothing.
 */
#include "DecodeBudget.h"

#include "Shared.h"

#include <utility>
#include <vector>

namespace {
// The budget this thread already holds a share of: a nested decode takes nothing more (waiting
// for itself would never end).
thread_local const DecodeBudget *held = nullptr;
} // namespace

DecodeBudget::DecodeBudget(qint64 capacity)
    : m_capacity(qMax<qint64>(1, capacity))
{
}

DecodeBudget *DecodeBudget::shared()
{
    static DecodeBudget processWide; // made once, thread-safe
    // A Shared instance installed by a test wins over the process-wide one.
    return Shared<DecodeBudget>::exists() ? Shared<DecodeBudget>::instance() : &processWide;
}

DecodeBudget::Ticket DecodeBudget::acquire(qint64 amount)
{
    if (held == this)
        return {};
    // With capacity 100: amount 0 takes 100, 150 takes 100, and 30 takes 30; an oversized request
    // therefore runs only once nothing else is held.
    const qint64 wanted = amount <= 0 ? m_capacity : qMin(amount, m_capacity);
    QMutexLocker lock(&m_mutex);
    const quint64 turn = m_nextTurn++;
    bool askedBack = false;
    // The callbacks are copied and run with the lock released, because giving a share back goes
    // through release(), which takes the same mutex.
    while (turn != m_serving || m_inUse + wanted > m_capacity) {
        if (!askedBack && !m_giveBack.empty()) {
            // Asked back once: while anyone waits, no such share is taken anew.
            askedBack = true;
            std::vector<std::function<void()>> giveBack;
            for (const auto &[id, fn] : m_giveBack)
                giveBack.push_back(fn);
            lock.unlock();
            for (const std::function<void()> &fn : giveBack)
                fn();
            lock.relock();
            continue;
        }
        m_changed.wait(&m_mutex);
    }
    ++m_serving;
    m_inUse += wanted;
    m_changed.wakeAll(); // the next in line may fit beside this one
    return Ticket(this, wanted);
}

std::optional<DecodeBudget::Ticket> DecodeBudget::tryAcquireReturnable(qint64 amount, std::function<void()> giveBack)
{
    if (amount <= 0)
        return Ticket();
    QMutexLocker lock(&m_mutex);
    // Refused while any turn is outstanding, so a returnable share never jumps the queue; it draws
    // no turn itself.
    if (m_nextTurn != m_serving || m_inUse + amount > m_capacity)
        return std::nullopt;
    m_inUse += amount;
    Ticket ticket;
    ticket.m_budget = this;
    ticket.m_amount = amount;
    ticket.m_givesBack = m_nextGiveBack++;
    m_giveBack.emplace(ticket.m_givesBack, std::move(giveBack));
    return ticket;
}

qint64 DecodeBudget::inUse() const
{
    QMutexLocker lock(&m_mutex);
    return m_inUse;
}

int DecodeBudget::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_nextTurn - m_serving);
}

// Ordinary tickets pass 0, which is never a key since ids start at 1, so the erase does nothing
// for them.
void DecodeBudget::release(qint64 amount, quint64 givesBack)
{
    QMutexLocker lock(&m_mutex);
    m_inUse -= amount;
    m_giveBack.erase(givesBack);
    m_changed.wakeAll();
}

DecodeBudget::Ticket::Ticket(DecodeBudget *budget, qint64 amount)
    : m_budget(budget)
    , m_amount(amount)
{
    held = budget;
}

DecodeBudget::Ticket::Ticket(Ticket &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_amount(std::exchange(other.m_amount, 0))
    , m_givesBack(std::exchange(other.m_givesBack, 0))
{
}

DecodeBudget::Ticket &DecodeBudget::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_amount = std::exchange(other.m_amount, 0);
        m_givesBack = std::exchange(other.m_givesBack, 0);
    }
    return *this;
}

DecodeBudget::Ticket::~Ticket()
{
    release();
}

void DecodeBudget::Ticket::release()
{
    if (!m_budget)
        return;
    // Returnable tickets never set held, so only an ordinary ticket clears it.
    if (held == m_budget && !m_givesBack)
        held = nullptr;
    m_budget->release(m_amount, m_givesBack);
    m_budget = nullptr;
    m_amount = 0;
    m_givesBack = 0;
}
