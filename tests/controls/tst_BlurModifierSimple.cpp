#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {
const QByteArray blurred = "import QtQuick\nimport Orvane.Controls\n"
                           "Item { width: 60; height: 60\n"
                           "  BlurModifierSimple { objectName: \"blur\"; anchors.fill: parent\n"
                           "    Rectangle { x: 20; y: 20; width: 20; height: 20; color: \"white\" } } }\n";
}

// Without a shader (the software scene graph of this test) the content stays on screen, sharp,
// whatever the flag: a blur that cannot be drawn must not hide the picture.
TEST(BlurModifierSimple, ContentStaysVisibleWithoutShaders)
{
    QuickHarness ui;
    QQuickItem *root = ui.loadQml(blurred);
    ASSERT_TRUE(root) << ui.errors().toStdString();
    QQuickItem *blur = ui.find(QStringLiteral("blur"));
    EXPECT_EQ(QSizeF(blur->width(), blur->height()), QSizeF(60, 60));
    for (const bool show : {false, true}) {
        blur->setProperty("showOverlay", show);
        const QImage image = ui.grab(root);
        EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white)) << show;
        EXPECT_EQ(Pixels::boundsDifferent(image, Qt::black), QRect(20, 20, 20, 20)) << show;
    }
}
