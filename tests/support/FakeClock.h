#pragma once

#include "Clock.h"

// A clock that only moves when the test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(qint64 startMs = 1'700'000'000'000) : m_ms(startMs) {}
    qint64 nowMs() const override { return m_ms; }
    void setNowMs(qint64 ms) { m_ms = ms; }
    void setNow(qint64 seconds) { m_ms = seconds * 1000; }
    void advanceMs(qint64 ms) { m_ms += ms; }

private:
    qint64 m_ms;
};
