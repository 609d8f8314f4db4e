#pragma once

#include "GraphQLClient.h"
#include "Scheduler.h"

#include <QPointer>

#include <functional>
#include <memory>

// A caller's hold on one service operation through all of its attempts, for a caller that may
// stop needing the answer (a newer action replaces the one that sent it). cancel() ends the
// operation at once: the attempt waiting for its turn or on its way, whose handler receives a
// cancelled failure that the operation does not retry, or the pause before the next attempt,
// which then follows at once and ends the same way without being sent. Copies share one hold.
// GUI thread only.
class ServiceCall
{
public:
    ServiceCall();

    void cancel();
    bool isCancelled() const { return m_state->cancelled; }

    // The attempt now waiting or on its way.
    void track(GraphQLClient *client, GraphQLClient::RequestId id);

    // The operation pauses before its next attempt, `next`: it runs after `ms` through the
    // shared scheduler (retryAfter) or at the next turn of the GUI thread (retrySoon), or at once
    // when the call is cancelled meanwhile.
    void retryAfter(qint64 ms, std::function<void()> next) const;
    void retrySoon(std::function<void()> next) const;

private:
    struct State
    {
        bool cancelled = false;
        QPointer<GraphQLClient> client;
        GraphQLClient::RequestId id = 0;
        std::function<void()> paused; // the next attempt, during a pause
        Scheduler *scheduler = nullptr;
        Scheduler::TaskId pauseTask = 0;
    };
    static void resume(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
};
