#include "QtPrinters.h"

#include "FakeClock.h"
#include "FakeScheduler.h"
#include "FlakeMaker.h"
#include "InProcessFlakeMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {
struct Parts
{
    qint64 time;
    int sequence, instance;
};
Parts split(qint64 id)
{
    const auto bits = quint64(id);
    return {qint64(bits >> 22), int((bits >> 10) & 0xFFF), int(bits & 0x3FF)};
}

// Runs `fn` on a thread of its own and waits until the thread is gone, thread-local generators
// included (join returns only after them).
template <class Fn>
void onThread(Fn fn)
{
    std::thread(fn).join();
}
} // namespace

TEST(FlakeMaker, LaysOutTimeSequenceAndInstance)
{
    ScopedFakeTime time(FlakeMaker::epochMs + 1);
    FlakeMaker maker(5 + 1024); // taken modulo 1024
    EXPECT_EQ(maker.instanceNumber(), 5);
    EXPECT_EQ(maker.nextID(), (qint64(1) << 22) + 5);

    const struct { qint64 t; quint16 sequence, instance; qint64 id; } cases[] = {
        {0, 0, 0, 0},
        {0, 4095, 1023, (qint64(4095) << 10) | 1023},
        {(qint64(1) << 41) - 1, 1, 2, qint64(quint64((qint64(1) << 41) - 1) << 22 | (1 << 10) | 2)},
        {(qint64(1) << 42) - 1, 0, 0, qint64(quint64((qint64(1) << 42) - 1) << 22)}, // the sign bit, without overflow
    };
    for (const auto &c : cases)
        EXPECT_EQ(FlakeMaker::compose(c.t, c.sequence, c.instance), c.id) << c.t;
}

TEST(FlakeMaker, RunsAheadAfter4096IdentifiersInOneMillisecond)
{
    ScopedFakeTime time(FlakeMaker::epochMs + 1000);
    FlakeMaker maker(7);
    qint64 previous = -1;
    for (int i = 0; i < 4096; ++i) {
        const qint64 id = maker.nextID();
        const Parts p = split(id);
        ASSERT_EQ(p.time, 1000);
        ASSERT_EQ(p.sequence, i);
        ASSERT_EQ(p.instance, 7);
        ASSERT_GT(id, previous);
        previous = id;
    }
    const qint64 id4097 = maker.nextID();
    EXPECT_EQ(split(id4097).time, 1001);
    EXPECT_EQ(split(id4097).sequence, 0);
    EXPECT_EQ(maker.lastGenerateTime(), 1001);
    EXPECT_GT(id4097, previous);
}

// Generators compare by all their state but hash by their instance number, which never changes.
TEST(FlakeMaker, HashesByInstanceNumber)
{
    ScopedFakeTime time(FlakeMaker::epochMs + 1000);
    FlakeMaker used(9), fresh(9 + 1024), other(10);
    used.nextID();
    used.nextID();
    EXPECT_FALSE(used == fresh);
    EXPECT_EQ(qHash(used, 7), qHash(fresh, 7));
    EXPECT_EQ(qHash(used, 7), qHash(quint16(9), 7));
    EXPECT_NE(qHash(used, 7), qHash(other, 7));
}

TEST(FlakeMaker, KeepsGrowingWhenTheClockGoesBack)
{
    ScopedFakeTime time(FlakeMaker::epochMs + 50'000);
    FlakeMaker maker(3);
    maker.nextID();
    const qint64 last = maker.nextID(); // sequence 1
    time.clock().advanceMs(-1000);
    const qint64 next = maker.nextID();
    EXPECT_GT(next, last);
    EXPECT_EQ(split(next).time, 50'000);
    EXPECT_EQ(split(next).sequence, 2);

    // Before the epoch a new generator starts from its time 0.
    time.clock().setNowMs(FlakeMaker::epochMs - 10'000);
    FlakeMaker early(1);
    const Parts first = split(early.nextID());
    const Parts second = split(early.nextID());
    EXPECT_EQ(first.time, 0);
    EXPECT_EQ(second.time, 0);
    EXPECT_EQ(first.sequence, 1);
    EXPECT_EQ(second.sequence, 2);
}

TEST(InProcessFlakeMaker, PoolHandsOutEveryNumberOnceAndReportsExhaustion)
{
    std::vector<std::unique_ptr<InProcessFlakeMaker>> taken;
    while (auto maker = InProcessFlakeMaker::make())
        taken.push_back(std::move(maker));
    EXPECT_EQ(InProcessFlakeMaker::freeInstanceCount(), 0);
    std::set<int> numbers;
    for (const auto &m : taken)
        numbers.insert(m->instanceNumber());
    EXPECT_EQ(numbers.size(), taken.size());

    // A thread that needs a generator now gets no identifier, and says so.
    std::optional<qint64> none = 0;
    onThread([&] { none = InProcessFlakeMaker::nextFlakeID(); });
    EXPECT_FALSE(none.has_value());

    // With one number free, it is found wherever the random start falls.
    const int released = taken.back()->instanceNumber();
    taken.pop_back();
    for (int i = 0; i < 20; ++i) {
        auto again = InProcessFlakeMaker::make();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->instanceNumber(), released);
    }
    // A thread's generator goes back to the pool when the thread ends.
    std::optional<qint64> id;
    onThread([&] { id = InProcessFlakeMaker::nextFlakeID(); });
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(int(*id & 0x3FF), released);
    EXPECT_EQ(InProcessFlakeMaker::freeInstanceCount(), 1);
}

TEST(InProcessFlakeMaker, ThreadsUseGeneratorsOfTheirOwn)
{
    const std::optional<qint64> main1 = InProcessFlakeMaker::nextFlakeID();
    const std::optional<qint64> main2 = InProcessFlakeMaker::nextFlakeID();
    ASSERT_TRUE(main1 && main2);
    EXPECT_EQ(*main1 & 0x3FF, *main2 & 0x3FF);
    EXPECT_GT(*main2, *main1);
    std::optional<qint64> other;
    onThread([&] { other = InProcessFlakeMaker::nextFlakeID(); });
    ASSERT_TRUE(other);
    // The main thread keeps its number while the other thread holds its own.
    EXPECT_NE(*other & 0x3FF, *main1 & 0x3FF);
}
