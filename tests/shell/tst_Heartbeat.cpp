// test-options: system-bus
#include "QtPrinters.h"
#include "ShellTestScope.h"
#include "TestUtil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

namespace {

// logind on the test's private system bus: owns org.freedesktop.login1 and emits PrepareForSleep.
class FakeLogind
{
public:
    // Opens a connection of its own under a fixed name, separate from any the program under test
    // makes, so this fake owns the logind name and sends signals as another bus client; the
    // destructor closes that same named connection.
    FakeLogind()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("fake-logind")))
    {
        // A failure here is recorded but the constructor still finishes, so the test goes on and
        // reports what follows.
        EXPECT_TRUE(m_bus.isConnected()) << "the harness gives this test a system bus";
        EXPECT_TRUE(m_bus.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    ~FakeLogind() { QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind")); }

    // `start` true means the system is about to sleep and false means it has woken; the tests send
    // true and then false.
    void prepareForSleep(bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << start;
        EXPECT_TRUE(m_bus.send(signal));
    }

private:
    QDBusConnection m_bus;
};

// The refresh log that `count` ticks leave: for 2 it is six entries, the three names in the same
// order twice.
QStringList ticks(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("refreshApp") << QStringLiteral("refreshDesktopImage") << QStringLiteral("refreshLists");
    return out;
}

} // namespace

TEST(Heartbeat, EachTickQueuesTheThreeRefreshesInOrder)
{
    ShellTestScope scope;
    scope.launch();
    // Drops whatever launch logged, so that only the ticks below are compared.
    scope.services.take();
    // Three intervals of fake time give three ticks, so nine entries.
    scope.time.scheduler().advance(3 * Heartbeat::intervalMs);
    EXPECT_EQ(scope.services.take(), ticks(3));

    // Each step is a main-queue block of its own: nothing runs inside the tick itself.
    scope.delegate->heartbeat()->tick();
    EXPECT_TRUE(scope.services.calls.isEmpty());
    // The three steps run only when the event loop runs, one queued block each.
    QCoreApplication::processEvents();
    EXPECT_EQ(scope.services.take(), ticks(1));
}

TEST(Heartbeat, SleepStopsItAndWakeRestartsIt300msLater)
{
    ShellTestScope scope;
    FakeLogind logind;
    scope.prefs->setIsLaunchSilently(true);
    scope.launch();
    Heartbeat *heartbeat = scope.delegate->heartbeat();
    scope.time.scheduler().advance(Heartbeat::intervalMs);
    // Drops the first tick's refreshes, so the sleep checks start from an empty log.
    scope.services.take();

    logind.prepareForSleep(true);
    // The signal comes over the bus, so the stop is seen only after the event loop has run;
    // waitUntil keeps it running until then.
    ASSERT_TRUE(waitUntil([&] { return !heartbeat->isRunning(); })) << "PrepareForSleep(true) stops the heartbeat";
    EXPECT_TRUE(heartbeat->isSleeping());
    // Ten intervals pass while asleep and no refresh is logged.
    scope.time.scheduler().advance(10 * Heartbeat::intervalMs);
    EXPECT_TRUE(scope.services.take().isEmpty());

    logind.prepareForSleep(false);
    // Waking first logs postponeOverdueRandomChange alone; the heartbeat itself restarts only
    // after restartAfterWakeMs.
    ASSERT_TRUE(waitUntil([&] { return !scope.services.calls.isEmpty(); }));
    EXPECT_EQ(scope.services.take(), QStringList{QStringLiteral("postponeOverdueRandomChange")});
    // One millisecond before restartAfterWakeMs it is still stopped, and at exactly that time it
    // runs again.
    scope.time.scheduler().advance(Heartbeat::restartAfterWakeMs - 1);
    EXPECT_FALSE(heartbeat->isRunning());
    scope.time.scheduler().advance(1);
    EXPECT_TRUE(heartbeat->isRunning());
    EXPECT_FALSE(heartbeat->isSleeping());
    // After the restart the first tick waits a full interval; it does not fire at once.
    scope.time.scheduler().advance(Heartbeat::intervalMs - 1);
    EXPECT_TRUE(scope.services.calls.isEmpty());
    scope.time.scheduler().advance(1);
    EXPECT_EQ(scope.services.take(), ticks(1));
}

TEST(Heartbeat, WakeWithoutSleepLeavesOneHeartbeat)
{
    ShellTestScope scope;
    scope.launch();
    Heartbeat *heartbeat = scope.delegate->heartbeat();
    // Two wakes with no sleep before them.
    heartbeat->handleDidWake();
    heartbeat->handleDidWake();
    scope.time.scheduler().advance(Heartbeat::restartAfterWakeMs);
    scope.services.take();
    // Three intervals give three ticks, not six, so the second wake started no second heartbeat.
    scope.time.scheduler().advance(3 * Heartbeat::intervalMs);
    EXPECT_EQ(scope.services.take(), ticks(3));
}

// Stopped because the program is about to end: nothing ticks any more, whatever was under way
// when the stop came (the steps of a tick still queued, a restart after a wake, a wake to come).
TEST(Heartbeat, AStopHoldsWhateverWasUnderWay)
{
    // `before` runs before the stop and `after`, if set, runs after it; each case gets a fresh
    // scope.
    const struct
    {
        const char *when;
        std::function<void(Heartbeat *)> before, after;
    } cases[] = {
        {"between a tick and its steps", [](Heartbeat *h) { h->tick(); }, {}},
        {"after a wake, before the restart", [](Heartbeat *h) { h->handleWillSleep(); h->handleDidWake(); }, {}},
        {"asleep, then a wake", [](Heartbeat *h) { h->handleWillSleep(); }, [](Heartbeat *h) { h->handleDidWake(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        ShellTestScope scope;
        scope.prefs->setIsLaunchSilently(true);
        scope.launch();
        Heartbeat *heartbeat = scope.delegate->heartbeat();
        scope.time.scheduler().advance(Heartbeat::intervalMs);
        scope.services.take();

        c.before(heartbeat);
        scope.services.take(); // what a wake did before the stop
        heartbeat->stop();
        if (c.after)
            c.after(heartbeat);
        // Runs any tick steps still queued; they must log nothing.
        QCoreApplication::processEvents();
        // Long enough for a restart after a wake and ten more ticks.
        scope.time.scheduler().advance(Heartbeat::restartAfterWakeMs + 10 * Heartbeat::intervalMs);
        QCoreApplication::processEvents();
        EXPECT_FALSE(heartbeat->isRunning());
        EXPECT_EQ(scope.services.take(), QStringList());
    }
}
