#include "FakeScheduler.h"
#include "WebPageLoadTimeout.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// The time-out counts from the last sign of progress of the running load: it fires only after a
// whole time-out without one, never while no load runs, and a new load starts it afresh.
TEST(WebPageLoadTimeout, ExpiresAfterAMinuteWithoutProgress)
{
    const qint64 limit = WebPageLoadTimeout::timeoutMs;
    const struct
    {
        const char *label;
        std::function<void(WebPageLoadTimeout &, FakeScheduler &)> run;
        bool expired;
    } cases[] = {
        {"a load that waits the whole time", [&](WebPageLoadTimeout &, FakeScheduler &s) { s.advance(limit); }, true},
        {"a moment less", [&](WebPageLoadTimeout &, FakeScheduler &s) { s.advance(limit - 1); }, false},
        {"progress on the way",
         [&](WebPageLoadTimeout &t, FakeScheduler &s) {
             s.advance(limit - 1);
             t.setProgress(40);
             s.advance(limit - 1);
         },
         false},
        {"the load ended",
         [&](WebPageLoadTimeout &t, FakeScheduler &s) {
             s.advance(limit / 2);
             t.setLoading(false);
             s.advance(limit);
         },
         false},
    };
    for (const auto &c : cases) {
        ScopedFakeTime time;
        WebPageLoadTimeout timeout;
        QSignalSpy expired(&timeout, &WebPageLoadTimeout::expired);
        timeout.setLoading(true);
        c.run(timeout, time.scheduler());
        EXPECT_EQ(expired.count(), c.expired ? 1 : 0) << c.label;
        EXPECT_EQ(timeout.failed(), c.expired) << c.label;
        timeout.setLoading(false);
        timeout.setLoading(true);
        EXPECT_FALSE(timeout.failed()) << c.label << ": a new load";
    }
}
