/*
 * Checks that DefaultShellServices::updatePushToken reports the token as taken only when the
 * UpdateDevice answer holds the device, and that the request carries the stored device id as "uid"
 * and the token as "apnsToken". Each case scripts its fault, if any, on UpdateDevice before the
 * services object is made.
 */
#include "../service/ServiceTestScope.h"
#include "DefaultShellServices.h"
#include "QtPrinters.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

// The push token goes to the service in the update-device mutation; it counts as taken only when
// the service answers with the device.
TEST(DefaultShellServices, PushTokenIsTakenOnlyWhenTheServiceAnswersWithTheDevice)
{
    const struct {
        const char *what;
        std::optional<FixtureFault> fault;
        bool accepted;
    } cases[] = {
        {"answer with the device", std::nullopt, true},
        {"HTTP 500", FixtureFault::httpStatus(500), false},
        {"GraphQL errors", FixtureFault::graphQLErrors(QStringLiteral("no such device")), false},
        {"no device in the answer", FixtureFault::nullRoot(), false},
        {"connection reset", FixtureFault::reset(), false},
    };
    // A fresh scope per case keeps the preferences, scripted faults and recorded requests of one
    // case out of the next.
    for (const auto &c : cases) {
        ServiceTestScope scope;
        scope.preferences().setDeviceId(QStringLiteral("d1d1d1"));
        if (c.fault)
            scope.service.script(QStringLiteral("UpdateDevice"), *c.fault);
        DefaultShellServices services;
        // Stays empty until the callback runs, so the wait fails if a fault leaves it uncalled.
        std::optional<bool> accepted;
        services.updatePushToken(QStringLiteral("00ff10ab"), [&](bool ok) { accepted = ok; });
        ASSERT_TRUE(waitUntil([&] { return accepted.has_value(); })) << c.what;
        EXPECT_EQ(*accepted, c.accepted) << c.what;
        // Checked for faulty cases too: the request goes out either way, and only the answer
        // decides acceptance.
        const auto requests = scope.service.requests(QStringLiteral("UpdateDevice"));
        ASSERT_FALSE(requests.isEmpty()) << c.what;
        EXPECT_EQ(requests.first().variables().value(u"uid").toString(), QStringLiteral("d1d1d1"));
        EXPECT_EQ(requests.first().variables().value(u"apnsToken").toString(), QStringLiteral("00ff10ab"));
    }
}
