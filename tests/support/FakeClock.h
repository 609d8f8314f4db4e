#pragma once

#include "Clock.h"

// A clock that only moves when the test moves it. Moving it forward is time passing: the
// monotonic clock moves as much. Moving it back is the wall clock being set back: the monotonic
// clock stays. setWallMs() changes the wall clock alone, either way.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(qint64 startMs = 1'700'000'000'000) : m_ms(startMs) {}
    qint64 nowMs() const override { return m_ms; }
    qint64 monotonicMs() const override { return m_monotonic; }
    void setNowMs(qint64 ms) { advanceMs(ms - m_ms); }
    void setNow(qint64 seconds) { setNowMs(seconds * 1000); }
    void advanceMs(qint64 ms)
    {
        m_ms += ms;
        if (ms > 0)
            m_monotonic += ms;
    }
    void setWallMs(qint64 ms) { m_ms = ms; }

private:
    qint64 m_ms;
    qint64 m_monotonic = 1'000'000;
};
