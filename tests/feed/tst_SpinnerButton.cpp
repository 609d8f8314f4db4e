#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include "TestUtil.h"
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
    EXPECT_EQ(animation->mapRectToItem(button, QRectF(0, 0, animation->width(), animation->height())),
              QRectF(-6, -6, 44, 44)); // not clipped: 6 points past each edge
    EXPECT_EQ(animation->property("source").toUrl(), QUrl(QStringLiteral("qrc:/animations/3loading.json")));
    EXPECT_EQ(animation->property("status").toInt(), 2); // Ready: the drawing loads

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
    // Made idle: at rest, as a button whose feed stopped loading is once its pass has ended.
    EXPECT_EQ(animation->property("loops").toInt(), 1);
    EXPECT_FALSE(animation->property("autoPlay").toBool());

    button->setProperty("isAnimating", true);
    EXPECT_EQ(animation->property("loops").toInt(), infinite);
    button->setProperty("isAnimating", false);
    EXPECT_EQ(animation->property("loops").toInt(), infinite); // until the next turn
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
    QSignalSpy tapped(button, SIGNAL(tapped()));
    ui.click(button);
    EXPECT_EQ(tapped.count(), 1);
}

// A button made while its feed loads loops; one made over an idle feed shows the animation at
// rest, its three dots drawn and still.
TEST(SpinnerButton, StartsAsItsFeedIs)
{
    QuickHarness ui;
    QQuickItem *button = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("SpinnerButton"),
                                 {{QStringLiteral("isAnimating"), true}});
    ASSERT_TRUE(button) << ui.errors().toStdString();
    EXPECT_EQ(ui.find(QStringLiteral("animation"))->property("loops").toInt(), infinite);
    EXPECT_TRUE(ui.find(QStringLiteral("animation"))->property("autoPlay").toBool());

    button = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("SpinnerButton"), {{QStringLiteral("isAnimating"), false}});
    ASSERT_TRUE(button) << ui.errors().toStdString();
    const auto dots = [&] {
        return Pixels::count(ui.grab(button), [](const QColor &c) { return c.value() > 40 && c.value() < 200; });
    };
    ASSERT_TRUE(waitUntil([&] { return dots() > 0; })) << "the dots are drawn";
    const QImage first = ui.grab(button);
    QTest::qWait(300); // the animation's own timer would have moved on by now
    EXPECT_EQ(ui.grab(button), first) << "and still";
}
