/*
 * Works on one shared state that every copy of a ServiceCall holds. track() records the attempt in
 * flight, and retryAfter or retrySoon park the next attempt. cancel() either cancels the tracked
 * request or ends the pause by running the parked attempt at once. resume() runs a parked attempt
 * at most once, whichever of its timer and cancel() comes first.
 */
#include "ServiceCall.h"

#include "Dispatch.h"

#include <utility>

ServiceCall::ServiceCall()
    : m_state(std::make_shared<State>())
{
}

void ServiceCall::cancel()
{
    m_state->cancelled = true;
    // During a pause the scheduled task is dropped and the parked attempt runs now; it then sees
    // isCancelled().
    if (m_state->paused) {
        if (m_state->pauseTask)
            m_state->scheduler->cancel(m_state->pauseTask);
        resume(m_state);
        return;
    }
    if (m_state->client)
        m_state->client->cancel(m_state->id);
}

void ServiceCall::track(GraphQLClient *client, GraphQLClient::RequestId id)
{
    m_state->client = client;
    m_state->id = id;
}

void ServiceCall::retryAfter(qint64 ms, std::function<void()> next) const
{
    m_state->paused = std::move(next);
    m_state->scheduler = Scheduler::shared();
    // The task captures the shared state rather than this object, so it remains usable after every
    // copy of the call is gone.
    m_state->pauseTask = m_state->scheduler->schedule(ms, nullptr, [state = m_state] { resume(state); });
}

void ServiceCall::retrySoon(std::function<void()> next) const
{
    m_state->paused = std::move(next);
    m_state->pauseTask = 0;
    Dispatch::main([state = m_state] { resume(state); });
}

void ServiceCall::resume(const std::shared_ptr<State> &state)
{
    // Once only: the pause's end finds nothing to do after a cancel has run the attempt.
    if (!state->paused)
        return;
    // The attempt is cleared before it runs, so a cancel or a timer reached from inside next()
    // finds nothing parked and returns.
    const std::function<void()> next = std::exchange(state->paused, {});
    state->pauseTask = 0;
    next();
}
