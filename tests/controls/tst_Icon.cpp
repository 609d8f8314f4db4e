/*
 * Loads an Icon centred in a 40×40 item, sets its name, size and colour, and checks three things:
 * the frame is always the requested square, a known name draws only inside that square, and its
 * pixels are in the requested colour.
 */
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

// A known name draws inside its frame in the colour asked; an unknown one draws nothing but
// keeps the frame.
TEST(Icon, KnownNamesDrawUnknownOnesKeepTheirFrame)
{
    // Both an unknown name and the empty name must draw nothing while still keeping their square.
    const struct { const char *name; int size; bool draws; } cases[] = {
        {"gearshape", 16, true},
        {"4K", 22, true},
        {"no.such.symbol", 24, false},
        {"", 10, false},
    };
    for (const auto &c : cases) {
        QuickHarness ui;
        QQuickItem *icon = ui.loadQml("import QtQuick\nimport Orvane.Controls\n"
                                      "Item { width: 40; height: 40\n"
                                      "  property alias icon: icon\n"
                                      "  Icon { id: icon; objectName: \"icon\"; anchors.centerIn: parent }\n}\n",
                                      {});
        ASSERT_TRUE(icon) << ui.errors().toStdString();
        QQuickItem *inner = ui.find(QStringLiteral("icon"));
        // The properties are set after loading, so the icon has to respond to later changes.
        inner->setProperty("name", QString::fromLatin1(c.name));
        inner->setProperty("size", c.size);
        inner->setProperty("color", QColor(255, 160, 0));
        EXPECT_EQ(QSizeF(inner->width(), inner->height()), QSizeF(c.size, c.size)) << c.name;

        const QImage image = ui.grab(icon);
        // The icon's square is mapped to scene pixels so it can be compared with the drawn bounds.
        const QRect frame = inner->mapRectToScene(QRectF(0, 0, c.size, c.size)).toAlignedRect();
        const QRect ink = Pixels::boundsDifferent(image, Qt::black);
        EXPECT_EQ(!ink.isEmpty(), c.draws) << c.name;
        if (c.draws) {
            EXPECT_TRUE(frame.contains(ink)) << c.name;
            // More than 10 pixels must be within 6 of the requested orange, so a few antialiased
            // edge pixels are not enough to pass.
            EXPECT_GT(Pixels::count(image, [](const QColor &p) { return Pixels::near(p, QColor(255, 160, 0), 6); }),
                      10)
                << c.name;
        }
    }
}
