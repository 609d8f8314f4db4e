#pragma once

// A manager that the one-second heartbeat drives: refresh() decides by itself whether there is
// work due (its own throttle) and returns at once.
class Refreshable
{
public:
    virtual ~Refreshable() = default;
    virtual void refresh() = 0;
};
