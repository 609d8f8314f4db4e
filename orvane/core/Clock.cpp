#include "Clock.h"

namespace {
Clock systemClock;
Clock *current = &systemClock;
} // namespace

qint64 Clock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::roundToSeconds(qint64 ms)
{
    return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
}

bool Clock::hasElapsed(qint64 since, qint64 interval) const
{
    const qint64 t = now();
    return since > t || t - since >= interval;
}

bool Clock::hasElapsedStrictly(qint64 since, qint64 interval) const
{
    const qint64 t = now();
    return since > t || t - since > interval;
}

Clock *Clock::shared()
{
    return current;
}

void Clock::setShared(Clock *clock)
{
    current = clock ? clock : &systemClock;
}
