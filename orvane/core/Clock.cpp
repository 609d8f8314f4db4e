/*
 * Supplies wall-clock time and time since boot, both in milliseconds, through a shared clock that
 * can be replaced. It also has elapsed-time checks that count a start time in the future as
 * elapsed.
 */
#include "Clock.h"

#include <time.h>

namespace {
Clock systemClock;
Clock *current = &systemClock;
} // namespace

qint64 Clock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::monotonicMs() const
{
    timespec ts{};
    // CLOCK_BOOTTIME keeps counting while the system is suspended and does not jump when the wall
    // clock is changed.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

qint64 Clock::roundToSeconds(qint64 ms)
{
    // Rounds halves away from zero. For example, 1500 gives 2, -1500 gives -2, and 1499 gives 1.
    return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
}

bool Clock::hasElapsed(qint64 since, qint64 interval) const
{
    const qint64 t = now();
    // A start later than now counts as elapsed. Otherwise, a start of 0 with an interval of 1000,
    // checked at 1000, counts here but not in hasElapsedStrictly.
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
    // Passing null restores the system clock.
    current = clock ? clock : &systemClock;
}
