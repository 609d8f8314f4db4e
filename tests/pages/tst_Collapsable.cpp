/*
 * Tests the Collapsable QML component inside a small inline scene whose root owns the collapsed
 * flag and flips it in answer to toggleRequested. The root also counts flips, content taps and
 * label-control switches, and the tests read these counters back as properties. A fake clock steps
 * the fold animation, so heights can be checked while it runs and once it ends. The cases cover a
 * collapsed section, header and chevron taps, changes the caller makes itself, and a control in
 * the label that keeps its own clicks.
 */
#include "AnimationClock.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A section whose caller owns the flag, with a button in its content that counts its clicks.
constexpr char section[] = R"(
import QtQuick
import Orvane.Pages
Item {
    id: root
    property bool flag: true
    property int contentClicks: 0
    property int flips: 0
    property int labelClicks: 0
    width: 240
    height: 200
    Collapsable {
        objectName: "section"
        width: root.width
        collapsed: root.flag
        onToggleRequested: { root.flag = !root.flag; root.flips++ }
        label: Row {
            spacing: 8
            Text { text: "Title"; color: "white" }
            SettingsToggle { objectName: "labelControl"; onSwitched: root.labelClicks++ }
        }
        Rectangle {
            objectName: "content"
            width: parent.width
            height: 60
            color: "red"
            TapHandler { onTapped: root.contentClicks++ }
        }
    }
}
)";

class CollapsableTest : public ::testing::Test
{
protected:
    // The contentArea and header are parts of Collapsable itself, found by object name. A failed
    // ASSERT here stops each test before it runs.
    void SetUp() override
    {
        root = ui.loadQml(section);
        ASSERT_TRUE(root) << ui.errors().toStdString();
        area = ui.find(QStringLiteral("contentArea"));
        header = ui.find(QStringLiteral("header"));
        ASSERT_TRUE(area && header);
    }
    QString chevron() const
    {
        return ui.find(QStringLiteral("chevron"))->property("imageSystemName").toString();
    }
    // The content rectangle is the only red thing in the scene, so a count above zero means the
    // content is visible.
    int redPixels() { return Pixels::count(ui.grab(root), [](const QColor &c) { return Pixels::near(c, Qt::red); }); }

    QuickHarness ui;
    AnimationClock clock;
    QQuickItem *root = nullptr, *area = nullptr, *header = nullptr;
};

} // namespace

TEST_F(CollapsableTest, ACollapsedSectionShowsOnlyItsHeaderAndTakesNoClicks)
{
    EXPECT_EQ(area->height(), 0);
    EXPECT_EQ(redPixels(), 0);
    EXPECT_EQ(chevron(), QStringLiteral("chevron.down"));
    EXPECT_EQ(area->width(), 240); // the full width in both states
    // A click on the zero-height area must not reach the content's TapHandler.
    ui.click(area, QPointF(120, 0));
    EXPECT_EQ(root->property("contentClicks").toInt(), 0);
}

TEST_F(CollapsableTest, EachTapOnTheHeaderFlipsTheCallersFlagOnceAndAnimates)
{
    // The flag starts true, so the first tap opens the section to the content's 60 points.
    const struct { bool collapsedAfter; const char *chevron; qreal height; } taps[] = {
        {false, "chevron.up", 60},
        {true, "chevron.down", 0},
        {false, "chevron.up", 60},
    };
    int n = 0;
    for (const auto &t : taps) {
        ui.click(header, QPointF(100, header->height() / 2));
        ++n;
        EXPECT_EQ(root->property("flips").toInt(), n);
        EXPECT_EQ(root->property("flag").toBool(), t.collapsedAfter);
        EXPECT_EQ(chevron(), QString::fromLatin1(t.chevron));
        // 100 ms into the animation the height must lie strictly between 0 and 60.
        clock.advanceBy(100);
        EXPECT_GT(area->height(), 0) << "mid-animation";
        EXPECT_LT(area->height(), 60) << "mid-animation";
        clock.advanceBy(1000);
        EXPECT_EQ(area->height(), t.height);
        EXPECT_EQ(area->width(), 240);
    }
    // Three taps leave the section open, so the content shows and takes the click that follows.
    EXPECT_GT(redPixels(), 0);
    ui.click(ui.find(QStringLiteral("content")));
    EXPECT_EQ(root->property("contentClicks").toInt(), 1);
}

TEST_F(CollapsableTest, TheChevronTakesTheTapForTheRow)
{
    // A tap on the chevron must raise the same single toggle request as a tap on the header.
    ui.click(ui.find(QStringLiteral("chevron")));
    EXPECT_EQ(root->property("flips").toInt(), 1);
}

// A change the caller makes by itself folds or unfolds the section at once: only a tap's fold
// is the container's to animate.
TEST_F(CollapsableTest, FollowsTheFlagWhenTheCallerChangesItWithoutAnimating)
{
    const struct { bool flag; qreal height; const char *chevron; } changes[] = {
        {false, 60, "chevron.up"},
        {true, 0, "chevron.down"},
    };
    for (const auto &c : changes) {
        root->setProperty("flag", c.flag);
        // Only 50 ms pass, yet the final height is already reached, so no animation ran.
        clock.advanceBy(50);
        EXPECT_EQ(area->height(), c.height) << "no animation";
        EXPECT_EQ(chevron(), QString::fromLatin1(c.chevron));
    }
    EXPECT_EQ(root->property("flips").toInt(), 0);
    // A tap afterwards still animates.
    ui.click(header, QPointF(100, header->height() / 2));
    clock.advanceBy(100);
    EXPECT_GT(area->height(), 0);
    EXPECT_LT(area->height(), 60);
}

TEST_F(CollapsableTest, AControlInTheLabelKeepsItsClickForItself)
{
    // The switch sits inside the header's label. Its click must reach the switch and must not fold
    // the section.
    ui.click(ui.find(QStringLiteral("labelControl")));
    EXPECT_EQ(root->property("labelClicks").toInt(), 1);
    EXPECT_EQ(root->property("flips").toInt(), 0);
}
