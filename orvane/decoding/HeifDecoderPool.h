#pragma once

#include "HeifDecoderProcess.h"

#include <memory>

// Decoder processes forked ahead of their pictures (spares), so that a picture does not wait for a
// process to be made and enter its sandbox. A spare has never been given a picture (each process
// decodes one and ends), so it holds no picture's memory: the budget counts it once it decodes, at
// its picture's ceiling. Ended once idle for DecoderProtocol::idleMs, by the program's own timer
// (the shared Scheduler, on the GUI thread) and at the next take (the shared Clock). Safe on any
// thread.
class HeifDecoderPool
{
public:
    HeifDecoderPool();
    // Ends the spares.
    ~HeifDecoderPool();
    HeifDecoderPool(const HeifDecoderPool &) = delete;
    HeifDecoderPool &operator=(const HeifDecoderPool &) = delete;

    // Keeps `spare` for a picture to come.
    void keep(std::unique_ptr<HeifDecoderProcess> spare);
    // The spare kept first that has not gone meanwhile; none when none is.
    std::unique_ptr<HeifDecoderProcess> take();
    // Spares kept now.
    int size() const;

private:
    struct State;
    std::shared_ptr<State> m_state; // the timers' calls to end a spare hold it weakly
};
