#pragma once

#include <QDateTime>
#include <QtGlobal>

// The source of "now" for every throttle, interval and stored time. Times are whole Unix seconds:
// the current time rounded to the nearest second, halves away from zero. Tests install a fake.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const;
    // Milliseconds on a clock that only moves forward, whatever is done to the wall clock; it
    // keeps counting while the machine sleeps. Durations the user lives through (idle time)
    // are measured on it.
    virtual qint64 monotonicMs() const;

    // Whole Unix seconds, rounded half away from zero.
    qint64 now() const { return roundToSeconds(nowMs()); }
    QDateTime currentDate() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }

    static qint64 roundToSeconds(qint64 ms);

    // True when at least `interval` seconds lie between `since` and now. A `since` later than now
    // (the clock was set back) counts as elapsed, so nothing stalls until the clock catches up.
    bool hasElapsed(qint64 since, qint64 interval) const;
    // The same, but strictly more than `interval` seconds.
    bool hasElapsedStrictly(qint64 since, qint64 interval) const;

    static Clock *shared();
    static void setShared(Clock *clock); // nullptr restores the system clock
};
