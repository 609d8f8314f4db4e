// test-options: xvfb
#include "AnimationClock.h"
#include "AppNotificationCenter.h"
#include "FakeScheduler.h"
#include "LoadedLibraries.h"
#include "NotificationPresenterViewModel.h"
#include "NotificationSpace.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <cmath>
#include <QSGRendererInterface>
#include <gtest/gtest.h>

// The banner's shadow needs a shader, so it is seen on a real display: a soft dark edge just
// outside the banner, nothing further away.
TEST(NotificationShadow, TheBannerCastsASoftShadow)
{
    // The animation clock drives the GUI thread's animations; the threaded render loop would run
    // them on its own.
    qputenv("QSG_RENDER_LOOP", "basic");
    // Virtual time, so the centre's tick below runs when the scheduler is advanced.
    ScopedFakeTime time;
    NotificationSpace space([](const QString &key) { return key; });
    QuickHarness ui;
    QQuickItem *root = ui.loadQml("import QtQuick\nimport Orvane.Shell\n"
                                  "Rectangle { color: \"white\"\n"
                                  "  NotificationPresenter { objectName: \"presenter\"; anchors.fill: parent } }\n",
                                  {}, QSizeF(280, 630));
    ASSERT_TRUE(root) << ui.errors().toStdString();
    // The shadow is drawn by a shader, so the test requires a hardware graphics API rather than
    // the software renderer.
    ASSERT_NE(ui.window().rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    AnimationClock animations;
    ui.find(QStringLiteral("presenter"))->setProperty("space", QVariant::fromValue(&space));
    AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive));
    space.enqueue({{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QVariantMap{{QStringLiteral("title"), QStringLiteral("Hi")}}}}}});
    time.scheduler().advance(NotificationSpace::presenterIntervalMs);
    // Shows the banner and runs its slide in to the end.
    animations.advanceBy(NotificationPresenterViewModel::animationDuration() + 50);

    QQuickItem *slot = ui.find(QStringLiteral("bannerSlot"));
    ASSERT_EQ(slot->y(), NotificationPresenterViewModel::topPadding());
    const QImage image = ui.grab();
    // Samples the middle column; the bottom edge is rounded up so the pixel below it lies outside
    // the banner.
    const int middle = int(slot->x() + slot->width() / 2);
    const int top = int(slot->y());
    const int bottom = int(std::ceil(slot->y() + slot->height()));
    // One pixel outside either edge is greyer than 253 against the white page: the shadow.
    for (const int y : {top - 1, bottom + 1})
        EXPECT_LT(qGray(image.pixel(middle, y)), 253) << "shadow at y " << y;
    // Twelve pixels away the page is pure white, so the shadow stays close to the banner.
    for (const int y : {top - 12, bottom + 12})
        EXPECT_EQ(qGray(image.pixel(middle, y)), 255) << "no shadow at y " << y;
    // The banner itself is dark, below 60; the shader tools library must also not be loaded, so
    // drawing did not compile any shader.
    EXPECT_LT(qGray(image.pixel(middle, top + 4)), 60) << "the banner itself";    EXPECT_FALSE(isLibraryLoaded("libQt6ShaderTools.so")) << "a shader was compiled while drawing";
}
