/*
 * Checks StatusBarClock's text format over several times and two locales, then the guide view's
 * geometry and clock text, with the scope's fake clock pinned to a fixed moment. The last test
 * loads the strip alone, with the interface language set to one other than the system's, and
 * expects the clock to keep the system locale's format.
 */
#include "FakeClock.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "StatusBarClock.h"

#include <QQuickItem>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(StatusBarClock, MonthDayWeekdayThenATwelveHourTime)
{
    const QDate wednesday(2023, 3, 22);
    // Hours are zero-padded on a twelve-hour clock: 00:30 reads "12:30 AM", noon reads "12:00 PM",
    // and 21:05 reads "09:05 PM".
    const struct { QTime time; const char *locale, *text; } cases[] = {
        {QTime(9, 41), "en", "Mar 22 Wed 09:41 AM"},
        {QTime(21, 5), "en", "Mar 22 Wed 09:05 PM"},
        {QTime(0, 30), "en", "Mar 22 Wed 12:30 AM"},
        {QTime(12, 0), "en", "Mar 22 Wed 12:00 PM"},
        {QTime(9, 41), "de", "März 22 Mi. 09:41 AM"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StatusBarClock::format(QDateTime(wednesday, c.time), QLocale(QString::fromLatin1(c.locale))),
                  QString::fromUtf8(c.text))
            << c.locale << " " << c.time.toString().toStdString();
    }
}

TEST(GuideView, OneHundredEightyHighAcrossTheWidthWithTheHintUnderTheStrip)
{
    PagesTestScope scope;
    const QDateTime shown(QDate(2023, 3, 22), QTime(9, 41));
    // Pinning the clock makes the strip's text predictable for the check at the end.
    scope.time.clock().setNowMs(shown.toMSecsSinceEpoch());
    QuickHarness ui;
    QQuickItem *guide = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("GuideView"));
    ASSERT_TRUE(guide) << ui.errors().toStdString();
    // Only the width is offered; the 180-point height comes from the view itself.
    guide->setWidth(400); // the width offered; the height is its own
    EXPECT_EQ(guide->height(), 180);
    EXPECT_EQ(guide->width(), 400);
    // The content stands in the middle of the 180-point frame, both ways.
    QQuickItem *content = ui.find(QStringLiteral("statusBarStack"))->parentItem();
    const QRectF c = content->mapRectToItem(guide, QRectF(0, 0, content->width(), content->height()));
    EXPECT_GT(c.height(), 0);
    EXPECT_NEAR(c.center().y(), 90, 0.5); // whole pixels
    EXPECT_NEAR(c.center().x(), 200, 0.5);

    QQuickItem *strip = ui.find(QStringLiteral("statusBarStack"));
    QQuickItem *hint = ui.find(QStringLiteral("hint"));
    const QRectF s = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
    const QRectF h = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height()));
    EXPECT_GE(h.top(), s.bottom());
    // The hint's first child starts exactly 24 points right of the strip's left edge.
    EXPECT_EQ(hint->childItems().first()->mapToScene(QPointF()).x() - s.left(), 24);
    EXPECT_EQ(ui.find(QStringLiteral("clock"))->property("text").toString(), QStringLiteral("Mar 22 Wed 09:41 AM"));
}

// The strip imitates the menu bar, which speaks the system's locale: a different interface
// language leaves its date and time alone.
TEST(GuideView, TheStripsDateAndTimeFollowTheSystemsLocaleNotTheInterfaceLanguage)
{
    PagesTestScope scope;
    const QDateTime shown(QDate(2023, 3, 22), QTime(9, 41));
    scope.time.clock().setNowMs(shown.toMSecsSinceEpoch());
    const QLocale system;
    // Picks whichever of "en" and "de" is not the system's language. The assertion below guards
    // that the two formats really differ, or the check could not tell them apart.
    const QString other = system.language() == QLocale::German ? QStringLiteral("en") : QStringLiteral("de");
    ASSERT_NE(StatusBarClock::format(shown, QLocale(other)), StatusBarClock::format(shown, system));
    scope.prefs().setCurrentLanguage(other);
    QuickHarness ui;
    ASSERT_TRUE(ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("StatusBarStackView"))) << ui.errors().toStdString();
    EXPECT_EQ(ui.find(QStringLiteral("clock"))->property("text").toString(), StatusBarClock::format(shown, system));
}
