/*
 * Tests Clock's rounding and elapsed checks, and the fake scheduler that ScopedFakeTime installs.
 * Under it, Dispatch::after queues steps in virtual time, and advance runs the ones that fall due
 * in time order while moving the shared clock. Cancelled steps and steps whose context is gone are
 * dropped, and a SchedulerTimer repeats until it is stopped.
 */
#include "QtPrinters.h"
#include "Clock.h"
#include "Dispatch.h"
#include "FakeScheduler.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

TEST(Clock, RoundsToWholeSecondsHalfAwayFromZero)
{
    // Half away from zero: 500 gives 1 and -500 gives -1, while 499 and -499 both give 0.
    const struct { qint64 ms, s; } cases[] = {
        {0, 0}, {499, 0}, {500, 1}, {1499, 1}, {1500, 2}, {-499, 0}, {-500, -1}, {-1500, -2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Clock::roundToSeconds(c.ms), c.s) << c.ms;
}

TEST(Clock, TimeLaterThanNowCountsAsElapsed)
{
    ScopedFakeTime time;
    time.clock().setNow(10'000);
    const Clock &clock = *Clock::shared();
    // At now 10000: 9001 is only 999 ms back, not enough; 9000 is exactly 1000, which hasElapsed
    // accepts and hasElapsedStrictly only accepts at 8999.
    EXPECT_FALSE(clock.hasElapsed(9'001, 1000));
    EXPECT_TRUE(clock.hasElapsed(9'000, 1000));
    EXPECT_FALSE(clock.hasElapsedStrictly(9'000, 1000));
    EXPECT_TRUE(clock.hasElapsedStrictly(8'999, 1000));
    // The clock was set back: the stored time lies in the future.
    EXPECT_TRUE(clock.hasElapsed(20'000, 1000));
    EXPECT_TRUE(clock.hasElapsedStrictly(20'000, 1000));
}

TEST(FakeScheduler, RunsStepsInVirtualTimeAndMovesTheClock)
{
    ScopedFakeTime time;
    const qint64 start = Clock::shared()->nowMs();
    QStringList ran;
    QList<qint64> seenAt;
    QObject context;
    // Steps are queued out of order; the two 500 ms steps must run in the order they were added.
    Dispatch::after(3000, &context, [&] { ran << QStringLiteral("c"); seenAt << Clock::shared()->nowMs() - start; });
    Dispatch::after(500, &context, [&] { ran << QStringLiteral("a"); seenAt << Clock::shared()->nowMs() - start; });
    const auto cancelled = Dispatch::after(600, &context, [&] { ran << QStringLiteral("x"); });
    Dispatch::after(500, &context, [&] { ran << QStringLiteral("b"); });
    // Cancelled before it falls due at 600, x never runs.
    Scheduler::shared()->cancel(cancelled);

    time.scheduler().advance(499);
    EXPECT_TRUE(ran.isEmpty());
    // The step of 1 ms reaches 500, and both a and b run.
    time.scheduler().advance(1);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    time.scheduler().advance(10'000);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // While each step runs, the clock reads that step's due time, not the end of the advance.
    EXPECT_EQ(seenAt, (QList<qint64>{500, 3000}));
    // After the steps run, the clock ends at the full 10500 ms advanced.
    EXPECT_EQ(Clock::shared()->nowMs() - start, 10'500);
}

TEST(FakeScheduler, DropsStepsWhoseContextIsGone)
{
    ScopedFakeTime time;
    bool ran = false;
    {
        QObject context;
        // The context is destroyed when this block ends, 10 ms before the step falls due.
        Dispatch::after(10, &context, [&] { ran = true; });
    }
    time.scheduler().advance(100);
    EXPECT_FALSE(ran);
}

TEST(SchedulerTimer, RepeatsUntilStopped)
{
    ScopedFakeTime time;
    SchedulerTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &SchedulerTimer::timeout, [&] { ++ticks; });
    timer.start(1000);
    // 3500 ms gives ticks at 1000, 2000 and 3000.
    time.scheduler().advance(3500);
    EXPECT_EQ(ticks, 3);
    timer.stop();
    time.scheduler().advance(5000);
    EXPECT_EQ(ticks, 3);
}
