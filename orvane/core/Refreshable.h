#pragma once

// A manager that the heartbeat drives once a second; its refresh notification runs the same step.
class Refreshable
{
public:
    virtual ~Refreshable() = default;
    virtual void refresh() = 0;
};
