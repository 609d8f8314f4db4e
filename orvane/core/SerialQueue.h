#pragma once

#include <functional>
#include <memory>

// Runs tasks one after another, in the order they were queued, on the worker threads of
// Dispatch::global (so Dispatch::waitForWorkers() waits for them too). Tasks may be queued from
// any thread; a task still queued when the queue goes away still runs.
class SerialQueue
{
public:
    SerialQueue();
    void async(std::function<void()> task);

private:
    struct State;
    static void drain(const std::shared_ptr<State> &state);
    std::shared_ptr<State> m_state;
};
