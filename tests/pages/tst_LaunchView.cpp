/*
 * Tests the launch window's view: its 666 by 480 size, the button above the settings row, the
 * picker frame's geometry, the hover colours read from grabbed pixels, the Get Started click and
 * relabelling on a language change. Each test starts in English from SetUp, and the helpers
 * measure the capsule fill and the title's brightness from grabs.
 */
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class LaunchViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.prefs().setCurrentLanguage(QStringLiteral("en"));
        view = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("LaunchView"));
        ASSERT_TRUE(view) << ui.errors().toStdString();
        button = ui.find(QStringLiteral("getStarted"));
        title = ui.find(QStringLiteral("getStartedTitle"));
    }
    // Samples a pixel 10 points in, at the button's vertical middle, to read the capsule fill
    // beside the text.
    QColor capsule() { return ui.grab(button).pixelColor(10, int(button->height() / 2)); }
    // The brightest green channel over the whole title stands in for how light the text is drawn.
    int brightestText()
    {
        const QImage pixels = ui.grab(title);
        int best = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                best = qMax(best, pixels.pixelColor(x, y).green());
        return best;
    }

    PagesTestScope scope;
    QuickHarness ui;
    QQuickItem *view = nullptr, *button = nullptr, *title = nullptr;
};

} // namespace

TEST_F(LaunchViewTest, FillsTheWindowWithTheButtonAboveTheSettingsRow)
{
    EXPECT_EQ(QSizeF(view->width(), view->height()), QSizeF(666, 480));
    EXPECT_GE(button->width(), 180);
    EXPECT_GE(button->height(), 32);
    QQuickItem *row = ui.find(QStringLiteral("LaunchSettingsView"));
    EXPECT_LT(button->mapToScene(QPointF()).y() + button->height(), row->mapToScene(QPointF()).y());
    // The language picker's frame is 140 points wide; the picker reaches 8 points past the
    // frame's leading edge and stays 2 points inside its other edges.
    QQuickItem *frame = ui.find(QStringLiteral("languagePickerFrame"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 140);
    QQuickItem *picker = ui.find(QStringLiteral("languagePicker"));
    // In frame coordinates the picker starts at x -8 and y 2. Its width is 140 + 8 - 2 = 146 and
    // its height is the frame's minus 2 at top and bottom.
    EXPECT_EQ(picker->mapRectToItem(frame, QRectF(0, 0, picker->width(), picker->height())),
              QRectF(-8, 2, 146, frame->height() - 4));
}

TEST_F(LaunchViewTest, TheButtonBrightensUnderThePointer)
{
    // A tolerance of 6 per channel allows for antialiasing and blending.
    EXPECT_TRUE(Pixels::near(capsule(), QColor(0x57, 0x0d, 0xf8), 6)) << qtDebugText(capsule());
    const int dim = brightestText();
    ui.hover(button);
    EXPECT_TRUE(Pixels::near(capsule(), QColor(0x45, 0x06, 0xcb), 6)) << qtDebugText(capsule());
    // Under the pointer the text must gain more than 40 in green.
    EXPECT_GT(brightestText(), dim + 40);
    ui.leave();
    EXPECT_TRUE(Pixels::near(capsule(), QColor(0x57, 0x0d, 0xf8), 6)) << qtDebugText(capsule());
}

TEST_F(LaunchViewTest, GetStartedRecordsItAndHidesTheWindow)
{
    // Visible at the start, so the hiding after the click is actually observed.
    ASSERT_TRUE(ui.window().isVisible());
    ui.click(button);
    EXPECT_TRUE(scope.prefs().isGetStarted());
    EXPECT_FALSE(ui.window().isVisible());
}

TEST_F(LaunchViewTest, TheLanguageRelabelsTheWholeView)
{
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Get started"));
    // Set straight on the preferences rather than through the picker, so the labels must follow
    // the setting itself.
    scope.prefs().setCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Los geht's"));
    EXPECT_EQ(ui.find(QStringLiteral("launchAtLogin"))->property("text").toString(),
              QStringLiteral("Bei der Anmeldung starten"));
    EXPECT_EQ(ui.find(QStringLiteral("languagePicker"))->property("displayText").toString(), QStringLiteral("Deutsch"));
}
