#pragma once

#include "DecodeBudget.h"
#include "HeifDecoderProcess.h"

#include <memory>

// The decoder processes kept between pictures, so that the next picture does not pay again for
// every page a new process touches. Kept by this program's own measure, not by what a process
// says of itself: only while it is quiet (it said nothing it was not asked) and maps at most
// DecoderProtocol::retainBytes beyond what it mapped once ready; what it keeps beyond that size
// is held from the decoder budget while it waits, and given back when a decode needs the room;
// ended once idle for DecoderProtocol::idleMs (on the shared Clock, looked at whenever a process
// is kept or taken). Safe on any thread.
class HeifDecoderPool
{
public:
    HeifDecoderPool();
    // Ends the processes kept.
    ~HeifDecoderPool();
    HeifDecoderPool(const HeifDecoderPool &) = delete;
    HeifDecoderPool &operator=(const HeifDecoderPool &) = delete;

    // Keeps `process` for the next pictures, what it keeps held from `budget`; ends it when it is
    // not fit to keep or the budget has no room for it.
    void keep(std::unique_ptr<HeifDecoderProcess> process, DecodeBudget *budget);
    // The process kept last that is still fit, no longer held from the budget; none when none is.
    std::unique_ptr<HeifDecoderProcess> take();

private:
    struct State;
    std::shared_ptr<State> m_state; // the budget's calls to give a share back hold it weakly
};
