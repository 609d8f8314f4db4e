/*
 * Checks the QML SpinnerButton through a quick harness: the geometry of its 32-point button and
 * the larger animation laid over it, the pixels it draws on a magenta window, how its isAnimating
 * flag drives the animation's loop count, and that a click emits tapped. Loop changes are checked
 * both before and after the event loop runs, because dropping to a single pass only takes effect
 * on the next turn.
 */
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
constexpr int infinite = -1; // LottieAnimation.Infinite
}

TEST(SpinnerButton, ABlackCircleWithTheAnimationOverIt)
{
    QuickHarness ui;
    const QColor magenta(255, 0, 255);
    ui.window().setColor(magenta);
    QQuickItem *root = ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                                  "Item { width: 64; height: 64\n"
                                  "  SpinnerButton { objectName: \"spinner\"; x: 16; y: 16; isAnimating: false }\n}\n");
    ASSERT_TRUE(root) << ui.errors().toStdString();
    QQuickItem *button = ui.find(QStringLiteral("spinner"));
    QQuickItem *animation = ui.find(QStringLiteral("animation"));
    EXPECT_EQ(QSizeF(button->width(), button->height()), QSizeF(32, 32));
    // The 44-point animation is centred on the 32-point button: (44 - 32) / 2 = 6, so its
    // rectangle starts at -6 in the button's coordinates.
    EXPECT_EQ(animation->mapRectToItem(button, QRectF(0, 0, animation->width(), animation->height())),
              QRectF(-6, -6, 44, 44)); // not clipped: 6 points past each edge
    EXPECT_EQ(animation->property("source").toUrl(), QUrl(QStringLiteral("qrc:/animations/3loading.json")));
    EXPECT_EQ(animation->property("status").toInt(), 2); // Ready: the drawing loads

    // The button spans 16 to 48 in the 64-point root, so its centre is at (32, 32) with radius 16.
    // (32, 17) lies 15 above the centre, inside the circle. (18, 18) lies about 19.8 from the
    // centre, outside the circle but within its square.
    const QImage image = ui.grab(root);
    EXPECT_EQ(image.pixelColor(32, 17), QColor(Qt::black)); // inside the circle, above the dots
    EXPECT_EQ(image.pixelColor(18, 18), magenta);            // outside the circle, inside its square
    EXPECT_EQ(image.pixelColor(5, 5), magenta);
}

TEST(SpinnerButton, LoopsWhileLoadingAndPlaysOnceWhenDone)
{
    QuickHarness ui;
    QQuickItem *button = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("SpinnerButton"),
                                 {{QStringLiteral("isAnimating"), false}});
    ASSERT_TRUE(button) << ui.errors().toStdString();
    QObject *animation = ui.find(QStringLiteral("animation"));
    // Made idle: one pass and rest, as a button whose feed stopped loading.
    EXPECT_EQ(animation->property("loops").toInt(), 1);

    // A change to loading switches to endless loops at once, without waiting for the event loop.
    button->setProperty("isAnimating", true);
    EXPECT_EQ(animation->property("loops").toInt(), infinite);
    button->setProperty("isAnimating", false);
    EXPECT_EQ(animation->property("loops").toInt(), infinite); // until the next turn
    // Only after the queued turn runs does the count drop to one pass.
    QCoreApplication::processEvents();
    EXPECT_EQ(animation->property("loops").toInt(), 1);
    button->setProperty("isAnimating", true);
    EXPECT_EQ(animation->property("loops").toInt(), infinite);
}

TEST(SpinnerButton, TheFeedHandlesTheTap)
{
    QuickHarness ui;
    QQuickItem *button = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("SpinnerButton"),
                                 {{QStringLiteral("isAnimating"), true}});
    ASSERT_TRUE(button) << ui.errors().toStdString();
    // tapped is declared in QML, so it is reached by its signature string rather than by a C++
    // member pointer.
    QSignalSpy tapped(button, SIGNAL(tapped()));
    ui.click(button);
    EXPECT_EQ(tapped.count(), 1);
}

// A button made while its feed loads loops; one made over an idle feed does not.
TEST(SpinnerButton, StartsAsItsFeedIs)
{
    QuickHarness ui;
    // Each value is loaded as a fresh button, so what is checked is the first state, not a
    // transition.
    for (const bool loading : {true, false}) {
        ASSERT_TRUE(ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("SpinnerButton"), {{QStringLiteral("isAnimating"), loading}}))
            << ui.errors().toStdString();
        EXPECT_EQ(ui.find(QStringLiteral("animation"))->property("loops").toInt(), loading ? infinite : 1) << loading;
    }
}
