// test-options: xvfb tray
#include "Icons.h"
#include "QtPrinters.h"
#include "StatusItem.h"
#include "TestUtil.h"
#include "TrayIconInk.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

// The tray host of the tests draws a light panel on a desktop whose palette is dark: the icon
// starts light, as the palette suggests, and turns dark once the panel behind it is read.
TEST(StatusItem, TheIconTakesTheInkThatShowsOnThePanel)
{
    QPalette dark = QGuiApplication::palette();
    dark.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    QGuiApplication::setPalette(dark);
    QMenu menu;
    StatusItem item(&menu, false);
    ASSERT_TRUE(StatusItem::isTrayAvailable());
    EXPECT_EQ(item.ink(), TrayIconInk::light()) << "before the panel is read, the palette's guess";
    QSignalSpy inkChanges(&item, &StatusItem::inkChanged);
    ASSERT_TRUE(waitUntil([&] { return item.ink() == TrayIconInk::dark(); }, 20000))
        << "ink " << item.ink().name().toStdString();
    EXPECT_EQ(inkChanges.count(), 1) << "read once it is placed, never from a wrong place first";

    // What the panel shows where the icon is: dark ink on the light panel.
    const QRect place = item.geometry();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
            int darkPixels = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    darkPixels += qGray(shot.pixel(x, y)) < 80 ? 1 : 0;
            }
            return darkPixels > 20;
        },
        10000))
        << "the drawn icon is dark";
    EXPECT_TRUE(item.followPanel()) << "read again, the panel gives the same ink";
    EXPECT_EQ(item.ink(), TrayIconInk::dark());
}
