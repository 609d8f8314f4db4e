#include "AnimationClock.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "TestUtil.h"

#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A square picture in three bands: red (top 30%), green (middle 40%), blue (bottom 30%).
QUrl bandedSquare(const QTemporaryDir &dir)
{
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 100, 30, Qt::red);
    p.fillRect(0, 30, 100, 40, Qt::green);
    p.fillRect(0, 70, 100, 30, Qt::blue);
    p.end();
    const QString file = dir.filePath(QStringLiteral("square.png"));
    image.save(file);
    return QUrl::fromLocalFile(file);
}

} // namespace

// Offered 64 x 36, a square picture is scaled to 64 wide and cropped to 36 high at its centre:
// rows 14 to 50 of 64, so a little red at the top, blue at the bottom.
TEST(MeasuringImage, FillsItsSpaceCroppingAtTheCentre)
{
    QTemporaryDir dir;
    QuickHarness ui;
    QQuickItem *view = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("MeasuringImage"),
                               {{QStringLiteral("url"), bandedSquare(dir)}, {QStringLiteral("cornerRadius"), 6}},
                               QSizeF(64, 36));
    ASSERT_TRUE(view) << ui.errors().toStdString();
    QQuickItem *picture = ui.find(QStringLiteral("picture"));
    ASSERT_TRUE(waitUntil([&] { return picture->property("status").toInt() == 1; })); // Image.Ready

    const QImage image = ui.grab(view);
    const struct { int y; QColor colour; } rows[] = {
        {4, Qt::red}, {7, Qt::green}, {18, Qt::green}, {29, Qt::green}, {32, Qt::blue},
    };
    for (const auto &r : rows)
        EXPECT_TRUE(Pixels::near(image.pixelColor(32, r.y), r.colour, 10)) << r.y << qtDebugText(image.pixelColor(32, r.y));
}

// With no picture the border is drawn all the same, round the edge and nowhere else.
TEST(MeasuringImage, DrawsTheBorderWithoutAPicture)
{
    QuickHarness ui;
    QQuickItem *view = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("MeasuringImage"),
                               {{QStringLiteral("cornerRadius"), 6}}, QSizeF(64, 36));
    ASSERT_TRUE(view) << ui.errors().toStdString();
    const QImage image = ui.grab(view);
    EXPECT_EQ(Pixels::boundsDifferent(image, Qt::black), QRect(0, 0, 64, 36));
    EXPECT_GT(Pixels::countDifferent(image, Qt::black), 150);
    EXPECT_EQ(Pixels::countDifferent(image.copy(6, 6, 52, 24), Qt::black), 0);
}

// The border marches while the image is on screen: a pass every 2 seconds, the first one
// starting a fifth of the way in; each new appearance starts over.
TEST(MeasuringImage, BorderRunsItsPassesWhileShown)
{
    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *view = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("MeasuringImage"), {}, QSizeF(64, 36));
    ASSERT_TRUE(view) << ui.errors().toStdString();
    QObject *border = ui.find(QStringLiteral("border"));
    const auto progress = [&] { return border->property("progress").toDouble(); };

    const struct { qint64 advance; double progress; } steps[] = {
        {0, 0.2}, {800, 0.6}, {800, 0.0}, {1000, 0.5}, {1000, 0.0}, {500, 0.25},
    };
    for (const auto &s : steps) {
        clock.advanceBy(s.advance);
        EXPECT_NEAR(progress(), s.progress, 0.01) << clock.elapsed();
    }
    view->setVisible(false);
    clock.advanceBy(300);
    const double stopped = progress();
    clock.advanceBy(300);
    EXPECT_EQ(progress(), stopped);
    view->setVisible(true);
    clock.advanceBy(0);
    EXPECT_NEAR(progress(), 0.2, 0.01);
}
