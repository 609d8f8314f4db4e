#pragma once

#include "FlakeMaker.h"

#include <memory>
#include <optional>

// A FlakeMaker whose instance number comes from a process-wide pool of 1024 numbers and goes back
// to it when the generator goes away, so that generators alive at the same time never make the
// same identifier. Each thread has its own generator (nextFlakeID).
class InProcessFlakeMaker final : public FlakeMaker
{
public:
    // A generator with a free instance number, or none when all 1024 are taken.
    static std::unique_ptr<InProcessFlakeMaker> make();
    ~InProcessFlakeMaker() override;

    static int freeInstanceCount();

    // The next identifier of the calling thread's generator. None when the thread has no generator
    // and the pool is empty (1024 threads hold one); that is logged as an error.
    static std::optional<qint64> nextFlakeID();

private:
    explicit InProcessFlakeMaker(quint32 instanceNumber);
};
