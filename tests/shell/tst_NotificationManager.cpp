/*
 * Checks that the notification manager's response handler calls its completion exactly once for
 * each action string, the empty one and an unknown one included, and that the presentation
 * callback runs once and asks for banner plus sound.
 */
#include "NotificationManager.h"

#include <gtest/gtest.h>

TEST(NotificationManager, EveryResponseCompletesOnceAndPresentationIsBannerWithSound)
{
    const NotificationManager manager;
    for (const char *action : {NotificationManager::attendedAction, NotificationManager::ignoreAction,
                               "", "anything else"}) {
        int calls = 0;
        manager.didReceiveNotificationResponse(QString::fromLatin1(action), [&] { ++calls; });
        EXPECT_EQ(calls, 1) << action;
    }
    NotificationManager::PresentationOptions options;
    int calls = 0;
    manager.willPresentNotification([&](NotificationManager::PresentationOptions o) {
        options = o;
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(options, NotificationManager::Banner | NotificationManager::Sound);
}
