/*
 * Tests the preferences header two ways: the pure rule that picks the update state from the
 * updater's three flags, and the loaded view's version text, build date, state label and tap. The
 * fixture loads the view at 256×50 and observes the PopoverShouldClose notification, writing it
 * into the same `scope.services.calls` list that the fake services fill. That lets one list show
 * both the popover closing and the update check, in the order they happened.
 */
#include "AppNotificationCenter.h"
#include "Env.h"
#include "PagesTestScope.h"
#include "PreferencesHeaderViewModel.h"
#include "QtPrinters.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "Theme.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using State = PreferencesHeaderViewModel::UpdateState;

TEST(PreferencesHeaderState, TheStateShownFollowsTheUpdatersFlagsInOrder)
{
    // Rows follow the rule's precedence: no available update gives None whatever else is set; with
    // one, willInstall beats inProgress, so {true, true, true} gives WillInstallUpdateOnQuit; only
    // then does inProgress give CheckingUpdate, and otherwise NewVersion.
    const struct { bool available, willInstall, inProgress; State state; } cases[] = {
        {false, false, false, State::None},
        {false, true, true, State::None}, // nothing without an available update
        {true, true, false, State::WillInstallUpdateOnQuit},
        {true, true, true, State::WillInstallUpdateOnQuit},
        {true, false, true, State::CheckingUpdate},
        {true, false, false, State::NewVersion},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PreferencesHeaderViewModel::stateFor(c.available, c.willInstall, c.inProgress), c.state)
            << c.available << c.willInstall << c.inProgress;
    }
}

namespace {

class HeaderViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        header = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("PreferencesHeaderView"), {}, QSizeF(256, 50));
        ASSERT_TRUE(header) << ui.errors().toStdString();
        // `observer` is the context object of the subscription; the lambda records the
        // notification as an entry in the services' call list, so tests compare one ordered list.
        AppNotificationCenter::shared()->observe(QString::fromLatin1(NotificationName::PopoverShouldClose), &observer,
                                                 [this](const QVariantMap &) { scope.services.calls << QStringLiteral("PopoverShouldClose"); });
    }
    QQuickItem *find(const char *name) { return ui.find(QString::fromLatin1(name)); }

    PagesTestScope scope;
    QuickHarness ui;
    QQuickItem *header = nullptr;
    QObject observer;
};

} // namespace

TEST_F(HeaderViewTest, ShowsTheVersionAndTheUpdateStateInRed)
{
    EXPECT_EQ(find("version")->property("text").toString(), u"v" + Env::shared()->appVersion);
    EXPECT_EQ(find("buildDate")->property("text").toString(), QStringLiteral("20230322"));
    // The build-date line stands the default spacing under the version's row.
    QQuickItem *versionRow = find("version")->parentItem();
    // The gap from the bottom edge of the version's row to the top of the build-date line, both in
    // scene coordinates, must equal exactly one theme spacing.
    EXPECT_EQ(find("buildDate")->mapToScene({}).y() - versionRow->mapToScene({0, versionRow->height()}).y(),
              Theme::spacing());
    // A null text means the label is hidden and nothing else is checked; only the checking state
    // is drawn without the underline.
    const struct { bool available, willInstall, inProgress; const char *text; bool underlined; } cases[] = {
        {false, false, false, nullptr, false},
        {true, true, false, "Update on quit", true},
        {true, false, true, "Checking…", false},
        {true, false, false, "New version", true},
    };
    for (const auto &c : cases) {
        scope.services.setUpdateState(c.available, c.willInstall, c.inProgress);
        QQuickItem *state = find("updateState");
        EXPECT_EQ(state->isVisible(), c.text != nullptr);
        if (!c.text)
            continue;
        EXPECT_EQ(state->property("text").toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(find("underline")->isVisible(), c.underlined) << c.text;
        const QImage pixels = ui.grab(state);
        // More than ten strongly red pixels in the grab show that the label is drawn in red,
        // whatever its text.
        EXPECT_GT(Pixels::count(pixels, [](const QColor &p) { return p.red() > 200 && p.green() < 120; }), 10) << c.text;
    }
}

TEST_F(HeaderViewTest, ATapClosesThePopoverAndChecksUnlessACheckRunsWithNothingToInstall)
{
    // A tap does nothing only while a check runs with nothing to install; every other combination
    // closes the popover before asking for a check.
    const struct { bool inProgress, willInstall; QStringList calls; } cases[] = {
        {false, false, {QStringLiteral("PopoverShouldClose"), QStringLiteral("checkForUpdates")}},
        {false, true, {QStringLiteral("PopoverShouldClose"), QStringLiteral("checkForUpdates")}},
        {true, true, {QStringLiteral("PopoverShouldClose"), QStringLiteral("checkForUpdates")}},
        {true, false, {}},
    };
    for (const auto &c : cases) {
        // A fresh recorder per case keeps `names()` to this tap alone; even the case with no calls
        // still logs check_for_updates.
        RecordingAnalytics analytics;
        scope.services.calls.clear();
        scope.services.setUpdateState(true, c.willInstall, c.inProgress);
        ui.click(header, QPointF(20, 10));
        EXPECT_EQ(scope.services.calls, c.calls) << c.inProgress << c.willInstall;
        EXPECT_EQ(analytics.names(), QStringList{QStringLiteral("check_for_updates")});
    }
}
