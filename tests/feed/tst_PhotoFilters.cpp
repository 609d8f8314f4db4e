/*
 * Tests the photo filter control: its view model alone, the model over a live feed, and the QML
 * view. The control has three shapes: a 12 x 12 dot, an open panel of chips under the pointer,
 * and, once a filter is chosen, an ellipsis above one mini chip per filter. The model tests drive
 * it through hover, toggleFilter, toggleEllipsis and removeFilter and check the frame, the chip
 * maps, the analytics names and the Photos requests the feed sends. The view test does the same
 * with hover and clicks on a loaded item, advancing an animation clock before each size check.
 */
#include "QtPrinters.h"

#include "AnimationClock.h"
#include "FakeScheduler.h"
#include "FixtureData.h"
#include "PhotoFiltersViewModel.h"
#include "PhotosManager.h"
#include "QuickHarness.h"
#include "RecordingAnalytics.h"
#include "TestUtil.h"
#include "../service/ServiceTestScope.h"

#include <QJsonObject>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

// Packs width and height into one QSizeF, so a single EXPECT_EQ checks both.
QSizeF frame(const PhotoFiltersViewModel &m)
{
    return {m.frameWidth(), m.frameHeight()};
}

// Reads one field from each chip map, in chip order; a chip without that field gives an empty
// string.
QStringList keys(const QVariantList &chips, const char *field)
{
    QStringList out;
    for (const QVariant &c : chips)
        out << c.toMap().value(QString::fromLatin1(field)).toString();
    return out;
}

} // namespace

// Dot, open panel, one and two chosen filters: the frame and what the control holds.
TEST(PhotoFiltersViewModel, SizesAndChipsPerState)
{
    PhotoFiltersViewModel m;
    EXPECT_EQ(frame(m), QSizeF(12, 12));
    EXPECT_FALSE(m.showsEllipsis());
    EXPECT_EQ(keys(m.chips(), "key"), QStringList({QStringLiteral("orien"), QStringLiteral("bri")})); // "rez" is never offered
    EXPECT_EQ(keys(m.chips(), "icon"), QStringList({QStringLiteral("rectangle.portrait"), QStringLiteral("moon.circle")}));
    EXPECT_EQ(keys(m.chips(), "labelKey"), QStringList({QStringLiteral("Portrait"), QStringLiteral("Dark")}));

    m.hover(true);
    EXPECT_TRUE(m.isExpanded());
    EXPECT_EQ(frame(m), QSizeF(-1, 200)); // all the width offered
    EXPECT_EQ(m.ellipsisHeight(), 22);
    EXPECT_EQ(m.spacerHeight(), 24);

    m.toggleFilter(QStringLiteral("orien"));
    // Choosing a chip stores the key with its value ("orien" becomes "po") and closes the panel.
    EXPECT_EQ(m.filters(), QVariantMap({{QStringLiteral("orien"), QStringLiteral("po")}}));
    EXPECT_FALSE(m.isExpanded());
    EXPECT_EQ(frame(m), QSizeF(26, 60));
    // The ellipsis shrinks from 22 to 18 and the spacer from 24 to 8 once the control collapses.
    EXPECT_EQ(m.ellipsisHeight(), 18);
    EXPECT_EQ(m.spacerHeight(), 8);
    const QVariantMap mini = m.miniChips().value(0).toMap();
    EXPECT_EQ(mini.value(QStringLiteral("icon")), QStringLiteral("rectangle.portrait.fill"));
    EXPECT_EQ(mini.value(QStringLiteral("tooltip")), QStringLiteral("Portrait"));
    EXPECT_EQ(m.chips().value(0).toMap().value(QStringLiteral("icon")), QStringLiteral("rectangle.portrait.fill"));
    EXPECT_EQ(m.chips().value(0).toMap().value(QStringLiteral("opacity")), 1.0);
    // An unchosen chip stays visible at 0.7 opacity beside the chosen one at 1.0.
    EXPECT_EQ(m.chips().value(1).toMap().value(QStringLiteral("opacity")), 0.7);

    // A control with a filter does not open under the pointer; its ellipsis opens it.
    m.hover(false);
    m.hover(true);
    EXPECT_FALSE(m.isExpanded());
    m.toggleEllipsis();
    EXPECT_TRUE(m.isExpanded());
    m.toggleFilter(QStringLiteral("bri"));
    EXPECT_EQ(m.filters(), QVariantMap({{QStringLiteral("orien"), QStringLiteral("po")}, {QStringLiteral("bri"), QStringLiteral("dark")}}));
    // A second mini chip adds 24 to the height: 60 with one filter, 84 with two, while the width
    // stays 26.
    EXPECT_EQ(frame(m), QSizeF(26, 84));
    // Dark comes before Portrait here, the reverse of both the chip order and the order of
    // choosing.
    EXPECT_EQ(keys(m.miniChips(), "tooltip"), QStringList({QStringLiteral("Dark"), QStringLiteral("Portrait")}));

    // A chosen chip clicked in the panel drops its filter and closes the panel.
    m.toggleEllipsis();
    m.toggleFilter(QStringLiteral("orien"));
    EXPECT_EQ(m.filters(), QVariantMap({{QStringLiteral("bri"), QStringLiteral("dark")}}));
    EXPECT_FALSE(m.isExpanded());

    // A mini chip drops its filter and the control stays collapsed.
    m.removeFilter(QStringLiteral("bri"));
    EXPECT_TRUE(m.filters().isEmpty());
    EXPECT_EQ(frame(m), QSizeF(12, 12));
    EXPECT_FALSE(m.isExpanded());

    // A key the control does not offer changes nothing.
    m.toggleFilter(QStringLiteral("rez"));
    EXPECT_TRUE(m.filters().isEmpty());

    // Leaving closes the panel.
    m.hover(true);
    m.hover(false);
    EXPECT_FALSE(m.isExpanded());
}

TEST(PhotoFiltersViewModel, AnalyticsEvents)
{
    // The recorder exists before the model and lives through every call, so it holds every event
    // in the order sent.
    RecordingAnalytics analytics;
    PhotoFiltersViewModel m;
    m.hover(true);
    m.toggleFilter(QStringLiteral("orien"));
    m.toggleEllipsis();
    m.removeFilter(QStringLiteral("orien"));
    // Hovering sends no event, so the four calls yield three names.
    EXPECT_EQ(analytics.names(),
              QStringList({QStringLiteral("photo_filter_click"), QStringLiteral("photo_filters_ellipsis_toggle"), QStringLiteral("photo_filter_mini_click")}));
    for (const auto &e : analytics.events)
        EXPECT_TRUE(e.second.isEmpty());
}

// Each change of the choice replaces the feed's filters and asks for one filtered first page. A
// control made over a feed that holds filters (the popover's content made again) shows them and
// starts from them.
TEST(PhotoFiltersViewModel, EachChangeFetchesOneFirstPage)
{
    ServiceTestScope scope;
    // Fake time, so the scheduler advance below moves the clock with no real waiting.
    ScopedFakeTime time;
    PhotosManager feed(QString::fromLatin1(FixtureData::photosListId));
    feed.setFilters({{QStringLiteral("bri"), QStringLiteral("dark")}}); // chosen in an earlier control
    PhotoFiltersViewModel m;
    // Attaching the feed copies its filters into the control, which collapses to one mini chip (26
    // x 60).
    m.setManager(&feed);
    EXPECT_EQ(m.filters(), feed.filters());
    EXPECT_EQ(frame(m), QSizeF(26, 60));
    EXPECT_EQ(keys(m.miniChips(), "key"), QStringList{QStringLiteral("bri")});

    // Each row pairs an action with the exact filters object its request must carry.
    const struct
    {
        const char *step;
        std::function<void()> act;
        QJsonObject sent;
    } steps[] = {
        {"portrait", [&] { m.toggleEllipsis(); m.toggleFilter(QStringLiteral("orien")); }, {{QStringLiteral("orien"), QStringLiteral("po")}, {QStringLiteral("bri"), QStringLiteral("dark")}}},
        {"mini chip", [&] { m.removeFilter(QStringLiteral("bri")); }, {{QStringLiteral("orien"), QStringLiteral("po")}}},
        {"dark again", [&] { m.toggleEllipsis(); m.toggleFilter(QStringLiteral("bri")); }, {{QStringLiteral("orien"), QStringLiteral("po")}, {QStringLiteral("bri"), QStringLiteral("dark")}}},
        {"panel chip", [&] { m.toggleEllipsis(); m.toggleFilter(QStringLiteral("orien")); }, {{QStringLiteral("bri"), QStringLiteral("dark")}}},
    };
    int sent = 0;
    for (const auto &s : steps) {
        // Puts 1000 ms of fake time between acts.
        time.scheduler().advance(1000);
        s.act();
        ASSERT_TRUE(waitUntil([&] { return !feed.loading(); })) << s.step;
        const auto requests = scope.service.requests(QStringLiteral("Photos"));
        // The request count must grow by exactly one per step, so no act may send two requests or
        // none.
        ASSERT_EQ(requests.size(), ++sent) << s.step;
        EXPECT_EQ(requests.constLast().variables().value(QStringLiteral("filters")).toObject(), s.sent) << s.step;
        // A null "after" marks the request as a first page, not a continuation.
        EXPECT_EQ(requests.constLast().variables().value(QStringLiteral("after")), QJsonValue::Null) << s.step;
    }
    m.toggleEllipsis();
    m.toggleEllipsis(); // no change of the choice, no request
    // Lets queued work run, so a stray request would be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(scope.service.requests(QStringLiteral("Photos")).size(), sent);
}

// The view: a dot that opens under the pointer, chips that choose, mini chips that drop.
TEST(PhotoFiltersView, DotPanelAndMiniChips)
{
    QuickHarness ui;
    AnimationClock clock;
    // availableWidth 264 is the width the open panel takes, matching the model's -1 frame width.
    QQuickItem *root = ui.loadQml("import QtQuick\nimport Orvane.Feed\n"
                                  "Item { width: 280; height: 260\n"
                                  "  PhotoFiltersView { objectName: \"filters\"; x: 8; y: 8; availableWidth: 264 }\n}\n");
    ASSERT_TRUE(root) << ui.errors().toStdString();
    QQuickItem *filters = ui.find(QStringLiteral("filters"));
    auto size = [&] { return QSizeF(filters->width(), filters->height()); };
    EXPECT_EQ(size(), QSizeF(12, 12));
    const QImage dot = ui.grab(filters);
    // The dot's centre pixel, (6, 6) in a 12 x 12 item, is black.
    EXPECT_EQ(dot.pixelColor(6, 6), QColor(Qt::black));

    ui.hover(filters);
    // Lets the open animation finish before the size is read.
    clock.advanceBy(1000);
    EXPECT_EQ(size(), QSizeF(264, 200));
    QQuickItem *portrait = ui.find(QStringLiteral("chip-orien"));
    ASSERT_TRUE(portrait);
    EXPECT_TRUE(portrait->isVisible());
    EXPECT_EQ(portrait->property("label"), QStringLiteral("Portrait"));

    ui.click(portrait);
    clock.advanceBy(1000);
    EXPECT_EQ(size(), QSizeF(26, 60));
    QQuickItem *mini = ui.find(QStringLiteral("mini-orien"));
    ASSERT_TRUE(mini);
    EXPECT_TRUE(mini->isVisible());
    EXPECT_EQ(mini->property("imageSystemName"), QStringLiteral("rectangle.portrait.fill"));
    // Each mini chip is 16 x 16.
    EXPECT_EQ(QSizeF(mini->width(), mini->height()), QSizeF(16, 16));

    ui.click(mini);
    clock.advanceBy(1000);
    // Clicking the mini chip dropped the only filter.
    EXPECT_EQ(filters->property("viewModel").value<QObject *>()->property("filterCount"), 0);
    ui.leave();
    clock.advanceBy(1000);
    // With no filter left, leaving shrinks the control back to the dot.
    EXPECT_EQ(size(), QSizeF(12, 12));
}
