#include "ServiceCall.h"

ServiceCall::ServiceCall()
    : m_state(std::make_shared<State>())
{
}

void ServiceCall::cancel()
{
    m_state->cancelled = true;
    if (m_state->client)
        m_state->client->cancel(m_state->id);
}

void ServiceCall::track(GraphQLClient *client, GraphQLClient::RequestId id)
{
    m_state->client = client;
    m_state->id = id;
}
