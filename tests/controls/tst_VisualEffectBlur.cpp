#include "QuickHarness.h"
#include "VisualEffectBlur.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <gtest/gtest.h>

// The holder of a view's blur effect keeps the item it was given and lets it go with itself.
TEST(VisualEffectBlur, TheCoordinatorHoldsItsEffectItem)
{
    QuickHarness ui;
    QQmlComponent component(&ui.engine());
    component.setData("import Orvane.Controls\nBlurEffect {}\n", QUrl());
    std::unique_ptr<QQuickItem> effect(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(effect) << component.errorString().toStdString();
    QPointer<QQuickItem> held(effect.get());
    {
        const VisualEffectBlur::Coordinator coordinator(std::move(effect));
        EXPECT_EQ(coordinator.visualEffectView(), held.data());
        EXPECT_EQ(held->property("radius").toInt(), 0);
    }
    EXPECT_FALSE(held);
}
