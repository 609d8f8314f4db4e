/*
 * Tests the general preferences card and the launch window's settings row. Both views are loaded
 * into separate harnesses over one shared PagesTestScope, so a click in either view must show in
 * the other and in the stored preferences. The fixture counts popover requests through the
 * notification center and counts "activateApplication" calls recorded by the services fake. The
 * dock test steps the scope's scheduler by hand to pin the follow-up to exactly 100 ms. Other
 * tests cover launch-at-login registration and its failure path, the update button, two plain
 * settings, and the card's layout at two widths in two languages.
 */
#include "AppNotificationCenter.h"
#include "PagesTestScope.h"
#include "QtPrinters.h"
#include "QuickHarness.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The settings page's general card and the launch window's row, both open at once, as they are in
// the application (the launch window lives hidden for the life of the process).
class GeneralViewTest : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp, and googletest then skips the test body, so no test reaches
    // a null card or row.
    void SetUp() override
    {
        card = settings.load(QStringLiteral("Orvane.Pages"), QStringLiteral("GeneralPreferencesView"), {},
                             QSizeF(256, 160));
        ASSERT_TRUE(card) << settings.errors().toStdString();
        row = launch.load(QStringLiteral("Orvane.Pages"), QStringLiteral("LaunchSettingsView"), {}, QSizeF(620, 40));
        ASSERT_TRUE(row) << launch.errors().toStdString();
        // The lambda only counts PopoverShouldShow notifications. The fixture-owned observer is
        // the registration's context object, and it lives as long as the counter the lambda
        // reaches through `this`.
        AppNotificationCenter::shared()->observe(QString::fromLatin1(NotificationName::PopoverShouldShow), &observer,
                                                 [this](const QVariantMap &) { ++popoverShows; });
    }
    QQuickItem *inCard(const char *name) { return settings.find(QString::fromLatin1(name)); }
    QQuickItem *inRow(const char *name) { return launch.find(QString::fromLatin1(name)); }
    // A running total over the whole test, so expectations against it are cumulative, not per
    // click.
    int activations() { return scope.services.count(QStringLiteral("activateApplication")); }

    // Declared before the harnesses, so the scope is built first and, by C++ member order,
    // destroyed after both views that depend on it.
    PagesTestScope scope;
    QuickHarness settings, launch;
    QQuickItem *card = nullptr, *row = nullptr;
    QObject observer;
    int popoverShows = 0;
};

} // namespace

TEST_F(GeneralViewTest, TheDockSwitchFollowsUpOnceATenthOfASecondLater)
{
    // Each row gives the totals expected once that click's follow-up has fired. Switching on adds
    // an activation and switching off adds a popover, so after the second row the totals are 1 and
    // 1.
    const struct { const char *where; bool on; int activations, popoverShows; } clicks[] = {
        {"settings", true, 1, 0},
        {"settings", false, 1, 1},
        {"launch", true, 2, 1},
        {"launch", false, 2, 2},
    };
    for (const auto &c : clicks) {
        // Clicks alternate between the two views; both read and write the same preference.
        QuickHarness &ui = qstrcmp(c.where, "settings") == 0 ? settings : launch;
        ui.click(ui.find(QStringLiteral("isShowIconInDock")));
        EXPECT_EQ(scope.prefs().isShowIconInDock(), c.on) << c.where;
        // Both copies show the setting at once.
        EXPECT_EQ(inCard("isShowIconInDock")->property("checked").toBool(), c.on);
        EXPECT_EQ(inRow("isShowIconInDock")->property("checked").toBool(), c.on);
        // Each click adds exactly one follow-up, so at 99 ms the sum must still be one short. For
        // the first row: 0 + 0 = 1 + 0 - 1.
        scope.time.scheduler().advance(99);
        EXPECT_EQ(activations() + popoverShows, c.activations + c.popoverShows - 1) << c.where << " too early";
        // The 100th millisecond is the one that must deliver the follow-up.
        scope.time.scheduler().advance(1);
        EXPECT_EQ(activations(), c.activations) << c.where;
        EXPECT_EQ(popoverShows, c.popoverShows) << c.where;
    }
    // A further second adds nothing, so no click's follow-up repeats and the totals stay at the
    // last row's 2 and 2.
    scope.time.scheduler().advance(1000);
    EXPECT_EQ(activations(), 2);
    EXPECT_EQ(popoverShows, 2);
}

TEST_F(GeneralViewTest, LaunchAtLoginRegistersOnceAndTheSettingCopiesTheItem)
{
    // Counts enabledChanged so each click can be required to emit exactly once.
    QSignalSpy changes(&scope.loginItem, &LoginItem::enabledChanged);
    ASSERT_FALSE(scope.loginItem.enabled());
    // The first row expects true everywhere. A click that merely flipped the stored value, from
    // true to false, would therefore fail at once.
    ASSERT_TRUE(scope.prefs().isLaunchAtLogin()); // the default, which the item does not match yet
    const struct { const char *where; bool enabled; } clicks[] = {
        {"settings", true}, {"settings", false}, {"launch", true}, {"launch", false},
    };
    // Running click count that the signal count must match after every click.
    int n = 0;
    for (const auto &c : clicks) {
        QuickHarness &ui = qstrcmp(c.where, "settings") == 0 ? settings : launch;
        ui.click(ui.find(QStringLiteral("launchAtLogin")));
        EXPECT_EQ(changes.count(), ++n) << c.where;
        // The entry file's presence on disk is what registration means for the item.
        EXPECT_EQ(QFile::exists(scope.loginItem.entryPath()), c.enabled) << c.where;
        EXPECT_EQ(scope.prefs().isLaunchAtLogin(), c.enabled) << c.where;
        EXPECT_EQ(inCard("launchAtLogin")->property("checked").toBool(), c.enabled);
        EXPECT_EQ(inRow("launchAtLogin")->property("checked").toBool(), c.enabled);
    }
}

TEST_F(GeneralViewTest, AnItemThatCannotBeWrittenLeavesTheSwitchAndSettingOff)
{
    // The autostart folder cannot be made under a file.
    LoginItem blocked(scope.autostart.filePath(QStringLiteral("file/autostart")), QStringLiteral("/usr/bin/orvane"));
    // Creates an ordinary file named "file", so the item's folder path "file/autostart" cannot be
    // created beneath it.
    QFile file(scope.autostart.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The swap must come before the load below, so the new view binds to the blocked item.
    Shared<LoginItem>::replace(&blocked);
    // A separate harness, because the fixture's views were loaded while the scope's own item was
    // in place.
    QuickHarness ui;
    ASSERT_TRUE(ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("GeneralPreferencesView"), {}, QSizeF(256, 160)));
    ui.click(ui.find(QStringLiteral("launchAtLogin")));
    EXPECT_FALSE(scope.prefs().isLaunchAtLogin());
    EXPECT_FALSE(ui.find(QStringLiteral("launchAtLogin"))->property("checked").toBool());
    // Puts the scope's item back before the local `blocked` is destroyed at the end of the test.
    Shared<LoginItem>::replace(&scope.loginItem);
}

TEST_F(GeneralViewTest, TheUpdateButtonChecksOnceAndNamesAWaitingInstall)
{
    QQuickItem *button = inCard("updateButton");
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Check for Updates…"));
    settings.click(button);
    // Exactly one call, so neither loading the card nor the click sent anything else to the
    // services fake.
    EXPECT_EQ(scope.services.calls, QStringList{QStringLiteral("checkForUpdates")});

    // With this state the label turns to the waiting-install text. A click still asks for a check,
    // which brings the count to 2.
    scope.services.setUpdateState(true, true, false);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Update on quit"));
    settings.click(button);
    EXPECT_EQ(scope.services.count(QStringLiteral("checkForUpdates")), 2);
}

TEST_F(GeneralViewTest, OneScreenOrAllAndAutomaticUpdatesOnlyWriteTheirSettings)
{
    settings.click(inCard("isSetWallpaperForScreens"));
    settings.click(inCard("isUpdatesAutomatically"));
    EXPECT_TRUE(scope.prefs().isSetWallpaperForScreens());
    EXPECT_FALSE(scope.prefs().isUpdatesAutomatically());
    // Lets queued work run first, so a deferred outgoing message would still be caught.
    settleEvents();
    EXPECT_TRUE(scope.outgoing().isEmpty()) << scope.outgoing().join(u", ").toStdString();
}

// In the popover the card is 256 points wide: the automatic-updates toggle and the update button
// both read in full there, in every language, and stay inside the card; that needs two lines in
// every language we ship. A card wide enough holds them in one row, the label on one line.
TEST(GeneralCardLayout, TheUpdatesToggleAndItsButtonReadInFull)
{
    const struct { const char *language, *label, *button; qreal width; bool oneRow; } languages[] = {
        {"en", "Update automatically", "Check for Updates…", 256, false},
        {"de", "Automatisch aktualisieren", "Nach Updates suchen…", 256, false},
        {"en", "Update automatically", "Check for Updates…", 420, true},
        {"de", "Automatisch aktualisieren", "Nach Updates suchen…", 420, true},
    };
    for (const auto &l : languages) {
        // Tags every failure in the iteration with its language and width, for example "de 420".
        SCOPED_TRACE(std::string(l.language) + " " + std::to_string(int(l.width)));
        // A fresh scope per row keeps each row's language and preferences from reaching the next.
        PagesTestScope scope;
        scope.prefs().setCurrentLanguage(QString::fromLatin1(l.language));
        QuickHarness ui;
        QQuickItem *card = ui.load(QStringLiteral("Orvane.Pages"), QStringLiteral("GeneralPreferencesView"), {},
                                   QSizeF(l.width, 200));
        ASSERT_TRUE(card) << ui.errors().toStdString();
        ui.grab(); // lays the card out
        // Sized to its implicit height and the window matched to it, so nothing is clipped by the
        // 200-point load height and the grab below covers the whole card.
        card->setHeight(card->implicitHeight());
        ui.window().resize(card->size().toSize());
        ui.window().contentItem()->setSize(card->size());
        QQuickItem *toggle = ui.find(QStringLiteral("isUpdatesAutomatically"));
        QQuickItem *button = ui.find(QStringLiteral("updateButton"));
        // Saved as an image named like "general-card-de-256".
        ui.save(ui.grab(card), u"general-card-" + QString::fromLatin1(l.language) + u'-' + QString::number(l.width));
        // The toggle's text is its contentItem; truncation and line count are read from that item.
        auto *label = toggle->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(label);

        EXPECT_EQ(label->property("text").toString(), QString::fromUtf8(l.label));
        EXPECT_FALSE(label->property("truncated").toBool());
        EXPECT_EQ(label->property("lineCount").toInt(), 1);
        EXPECT_EQ(button->property("text").toString(), QString::fromUtf8(l.button));
        // The button's text is not squeezed, since the button is at least as wide as it asks to
        // be.
        EXPECT_GE(button->width(), button->implicitWidth());
        // Inside the card's 12-point padding, and not over each other.
        for (QQuickItem *item : {toggle, button}) {
            const QRectF box = item->mapRectToItem(card, QRectF(0, 0, item->width(), item->height()));
            // The 0.01 slack absorbs floating-point rounding in the mapped rectangles.
            EXPECT_GE(box.left(), 12 - 0.01) << item->objectName().toStdString();
            EXPECT_LE(box.right(), card->width() - 12 + 0.01) << item->objectName().toStdString();
        }
        const QRectF toggleBox = toggle->mapRectToItem(card, QRectF(0, 0, toggle->width(), toggle->height()));
        const QRectF buttonBox = button->mapRectToItem(card, QRectF(0, 0, button->width(), button->height()));
        EXPECT_FALSE(toggleBox.intersects(buttonBox));
        // One row means vertical centres within half a point and the button after the toggle.
        // Otherwise the button must start below the toggle.
        if (l.oneRow) {
            EXPECT_NEAR(buttonBox.center().y(), toggleBox.center().y(), 0.5);
            EXPECT_GE(buttonBox.left(), toggleBox.right());
        } else {
            EXPECT_GE(buttonBox.top(), toggleBox.bottom());
        }
        EXPECT_LE(buttonBox.bottom(), card->height() - 12 + 0.01);
    }
}
