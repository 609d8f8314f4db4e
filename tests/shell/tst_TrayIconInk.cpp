/*
 * Checks that TrayIconInk picks dark ink for light panels and light ink for dark ones, whether it
 * is given a colour or a palette's Window role. It also checks that it recovers the panel colour
 * from a screenshot holding a rendered icon. The second test draws the icon onto a filled image
 * inside a margin, so panelColor can only answer from pixels the icon leaves uncovered.
 */
#include "Icons.h"
#include "QtPrinters.h"
#include "TrayIconInk.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(TrayIconInk, ContrastsWithThePanel)
{
    // The yellow and red cases each have one channel at or near full strength, yet they expect
    // opposite inks.
    const struct
    {
        QColor panel;
        QColor ink;
    } cases[] = {
        {Qt::white, TrayIconInk::dark()},
        {QColor(0xde, 0xda, 0xd5), TrayIconInk::dark()}, // a light grey panel
        {QColor(0xff, 0xd7, 0x00), TrayIconInk::dark()}, // bright yellow
        {Qt::black, TrayIconInk::light()},
        {QColor(0x30, 0x30, 0x30), TrayIconInk::light()},
        {QColor(0x1c, 0x3d, 0x8f), TrayIconInk::light()}, // dark blue
        {QColor(0xd0, 0x00, 0x00), TrayIconInk::light()}, // strong red reads dark
    };
    // The panel's name goes into the failure message, so a failing case shows which panel broke.
    for (const auto &c : cases)
        EXPECT_EQ(TrayIconInk::forBackground(c.panel), c.ink) << c.panel.name().toStdString();

    QPalette light, dark;
    light.setColor(QPalette::Window, QColor(0xef, 0xf0, 0xf1));
    dark.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    EXPECT_EQ(TrayIconInk::forPalette(light), TrayIconInk::dark());
    EXPECT_EQ(TrayIconInk::forPalette(dark), TrayIconInk::light());
}

// The panel's colour is read where the icon leaves it showing, whatever colour the icon is.
TEST(TrayIconInk, ReadsThePanelAroundAndUnderTheIcon)
{
    const QSize place(22, 22);
    const int margin = 1;
    for (const QColor &panel : {QColor(0xde, 0xda, 0xd5), QColor(0x20, 0x24, 0x30)}) {
        for (const QColor &ink : {TrayIconInk::light(), TrayIconInk::dark()}) {
            const QImage icon = Icons::render(QStringLiteral("statusBarIcon"), place, ink);
            // With a 22 × 22 place and a margin of 1, the shot is 24 × 24 with no alpha, so every
            // pixel outside the icon is exactly the panel colour.
            QImage shot(place + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
            shot.fill(panel);
            QPainter(&shot).drawImage(margin, margin, icon);
            // The icon is passed so panelColor knows which pixels it covers, and the margin tells
            // it where the icon sits.
            const std::optional<QColor> read = TrayIconInk::panelColor(shot, icon, margin);
            ASSERT_TRUE(read) << panel.name().toStdString();
            EXPECT_EQ(read->name(), panel.name()) << "ink " << ink.name().toStdString();
        }
    }
    EXPECT_FALSE(TrayIconInk::panelColor(QImage(), QImage(), 1)) << "no picture, no colour";
    QImage covered(place, QImage::Format_ARGB32);
    covered.fill(Qt::white);
    // A fully opaque icon with a margin of 0 leaves no panel pixel showing, so no colour can be
    // read.
    EXPECT_FALSE(TrayIconInk::panelColor(covered, covered, 0)) << "an icon that covers its whole place";
}
