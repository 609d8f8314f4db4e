#pragma once

#include "GraphQLClient.h"

#include <QPointer>

#include <memory>

// A caller's hold on one service operation through all of its attempts, for a caller that may
// stop needing the answer (a newer action replaces the one that sent it). cancel() ends the
// attempt waiting for its turn or on its way, whose handler receives a cancelled failure that the
// operation does not retry, and any later attempt ends the same way without being sent. Copies
// share one hold. GUI thread only.
class ServiceCall
{
public:
    ServiceCall();

    void cancel();
    bool isCancelled() const { return m_state->cancelled; }

    // The attempt now waiting or on its way.
    void track(GraphQLClient *client, GraphQLClient::RequestId id);

private:
    struct State
    {
        bool cancelled = false;
        QPointer<GraphQLClient> client;
        GraphQLClient::RequestId id = 0;
    };
    std::shared_ptr<State> m_state;
};
