/*
 * Tests the rows StatusMenu builds over MenuActions: the link each row opens and the analytics
 * event it logs, the share link on the clipboard, the update and quit rows, the delayed popover
 * after hiding the taskbar entry, the rows' symbols, the title row's font, and the popover row for
 * menus a tray draws. StatusMenu's second argument chooses custom rows. With true, the title row
 * is a QWidgetAction. With false, the menu starts with an openPopover row. The fixture points
 * ServiceAddress's environment variable at a fixed local address, so every expected URL can be
 * built with site().
 */
#include "AppNotificationCenter.h"
#include "Icons.h"
#include "MenuActions.h"
#include "MenuTitleItemView.h"
#include "QtPrinters.h"
#include "RecordingExternalOpener.h"
#include "ServiceAddress.h"
#include "ShellTestScope.h"
#include "StatusMenu.h"

#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

class StatusMenuTest : public ::testing::Test
{
protected:
    // Set for each test and unset after it, so the address does not carry over into other tests.
    void SetUp() override { qputenv(ServiceAddress::environmentVariable, "http://127.0.0.1:9"); }
    void TearDown() override { qunsetenv(ServiceAddress::environmentVariable); }
};

// The URL a row is expected to open: the fixture's address, then /go/, then the path.
QUrl site(const QString &path)
{
    return QUrl(u"http://127.0.0.1:9/go/" + path);
}

} // namespace

TEST_F(StatusMenuTest, RowsOpenTheSiteLinksAndLogTheirEvents)
{
    const struct {
        const char *row, *path, *event;
    } cases[] = {
        {"title", "home", "open_home_from_right_menu"},
        {"review", "macappstorereview", "open_write_review"},
        {"contact", "contactus", "open_contact_us_from_right_menu"},
    };
    // Both kinds of menu run the same cases. A fresh scope for each pass means the analytics start
    // empty.
    for (bool customRows : {true, false}) {
        ShellTestScope scope;
        RecordingExternalOpener links;
        MenuActions actions(&scope.services);
        StatusMenu menu(&actions, customRows);
        for (const auto &c : cases) {
            QAction *row = menu.row(QString::fromLatin1(c.row));
            ASSERT_TRUE(row) << c.row;
            row->trigger();
            ASSERT_FALSE(links.opened.isEmpty()) << c.row;
            // takeLast also removes the link, so with one link per row the list is empty again
            // before the next case.
            EXPECT_EQ(links.opened.takeLast(), site(QString::fromLatin1(c.path))) << c.row;
            EXPECT_EQ(scope.analytics.names().last(), QString::fromLatin1(c.event));
        }
        // Only custom rows turn the title into a QWidgetAction.
        EXPECT_EQ(qobject_cast<QWidgetAction *>(menu.row(QStringLiteral("title"))) != nullptr, customRows);
    }
}

TEST_F(StatusMenuTest, AClickOnTheTitleRowOpensTheHomePage)
{
    ShellTestScope scope;
    RecordingExternalOpener links;
    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, true);
    auto *title = qobject_cast<QWidgetAction *>(menu.row(QStringLiteral("title")));
    ASSERT_TRUE(title);
    auto *view = qobject_cast<MenuTitleItemView *>(title->defaultWidget());
    ASSERT_TRUE(view);
    // The view must have a size and be shown, or the click at (20, 20) would not land on it.
    view->resize(160, 48);
    view->show();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    // Comparing the whole list also checks that one click opens the page exactly once.
    EXPECT_EQ(links.opened, QList<QUrl>{site(QStringLiteral("home"))});
    EXPECT_EQ(scope.analytics.count(QStringLiteral("open_home_from_right_menu")), 1);
}

TEST_F(StatusMenuTest, ShareLinkIsTheOnlyClipboardItem)
{
    ShellTestScope scope;
    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, true);
    // QClipboard takes ownership of this QMimeData. It is given HTML and text so the test can show
    // that sharing replaces both formats, leaving only text/plain.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>old</b>"));
    mime->setText(QStringLiteral("old"));
    QGuiApplication::clipboard()->setMimeData(mime);

    menu.row(QStringLiteral("share"))->trigger();
    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(now->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(now->text(), QStringLiteral("http://127.0.0.1:9/go/shareapp?from=0123456789abcdef0123456789abcdef"));
    // names() must hold only the copy event, so the share row logs exactly one event.
    EXPECT_EQ(scope.analytics.names(), QStringList{QStringLiteral("copy_share_app_link")});
}

TEST_F(StatusMenuTest, OnlyWebLinksAreOpened)
{
    RecordingAnalytics analytics;
    RecordingExternalOpener links;
    // Each URL is rejected: schemes other than the web ones, https with no host, and the empty
    // URL. openLink returns false, and neither a link nor an event is recorded.
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "https:///no-host", ""})
        EXPECT_FALSE(MenuActions::openLink(QUrl(QString::fromLatin1(url)), QStringLiteral("event"))) << url;
    EXPECT_TRUE(links.opened.isEmpty());
    EXPECT_TRUE(analytics.events.isEmpty());
}

TEST_F(StatusMenuTest, UpdateCheckAndQuitRows)
{
    ShellTestScope scope;
    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, true);
    menu.row(QStringLiteral("checkUpdates"))->trigger();
    // take returns the recorded service calls and clears them; the row made exactly one call.
    EXPECT_EQ(scope.services.take(), QStringList{QStringLiteral("checkForUpdates")});
    EXPECT_EQ(menu.row(QStringLiteral("quit"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(menu.row(QStringLiteral("quit"))->text(), QStringLiteral("Quit Orvane"));
}

// "Hide Dock Icon" is offered while the taskbar entry is on; it turns it off and brings the
// popover back 0.1 s later.
TEST_F(StatusMenuTest, HideDockIconTurnsTheEntryOffAndShowsThePopoverAgain)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    // The taskbar entry starts on, so the hideDock row is offered.
    scope.prefs->setIsShowIconInDock(true);
    AppDelegate &delegate = scope.launch();
    QAction *hide = delegate.menu()->row(QStringLiteral("hideDock"));
    ASSERT_TRUE(hide);
    EXPECT_TRUE(hide->isVisible());
    // With a taskbar entry the popover is a Qt::Window, and without one a Qt::Tool.
    EXPECT_EQ(delegate.popover()->type(), Qt::Window);

    hide->trigger();
    EXPECT_FALSE(scope.prefs->isShowIconInDock());
    EXPECT_FALSE(hide->isVisible());
    EXPECT_EQ(delegate.popover()->type(), Qt::Tool);
    // The virtual clock runs to one millisecond short of the delay, so the popover is still
    // hidden. With the 0.1 s delay that is 99 ms, and the last millisecond shows it.
    scope.time.scheduler().advance(MenuActions::popoverShouldShowDelayMs - 1);
    EXPECT_FALSE(delegate.popover()->isVisible());
    scope.time.scheduler().advance(1);
    EXPECT_TRUE(delegate.popover()->isVisible());
}


// The rows' symbols are the program's own drawings, in the menu's text colour, not the icon theme's.
TEST_F(StatusMenuTest, RowsShowTheProgramsOwnSymbols)
{
    ShellTestScope scope;
    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, true);
    // The expected drawing uses the menu palette's active WindowText colour.
    const QColor ink = menu.palette().color(QPalette::Active, QPalette::WindowText);
    const struct
    {
        const char *row, *symbol;
    } cases[] = {
        {"review", "hand.thumbsup"}, {"share", "square.and.arrow.up"}, {"contact", "ellipsis.message"},
        {"checkUpdates", "p.square"}, {"quit", nullptr}, {"hideDock", nullptr},
    };
    for (const auto &c : cases) {
        QAction *row = menu.row(QString::fromLatin1(c.row));
        ASSERT_TRUE(row) << c.row;
        if (!c.symbol) {
            EXPECT_TRUE(row->icon().isNull()) << c.row;
            continue;
        }
        // Both images end up in one format, so the equality compares pixels.
        const QImage shown = row->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = Icons::render(QString::fromLatin1(c.symbol), QSize(16, 16), ink);
        EXPECT_EQ(shown, expected) << c.row;
    }
}

// The title row is drawn in the shipped font from launch on, though no view (and no QML engine)
// exists yet: after a silent launch, or for a right click before the popover was ever opened.
TEST_F(StatusMenuTest, TheTitleRowIsInItsOwnFontFromLaunch)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    auto *title = qobject_cast<QWidgetAction *>(delegate.menu()->row(QStringLiteral("title")));
    ASSERT_TRUE(title);
    const QLabel *label = title->defaultWidget()->findChild<QLabel *>();
    ASSERT_TRUE(label);
    // QFontInfo reports the family actually resolved, so a fallback font would fail here.
    EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("Lexend"));
    EXPECT_FALSE(scope.engineMade) << "without the QML engine";
}

// A tray that draws the menu itself (StatusNotifierItem) gets a first row that opens the popover,
// in the interface language; the menu of our own drawing, opened by a right click only, has none.
TEST_F(StatusMenuTest, ATrayThatDrawsTheMenuGetsARowThatOpensThePopover)
{
    const struct
    {
        const char *language, *text;
    } cases[] = {{"en", "Open Orvane"}, {"de", "Orvane öffnen"}};
    for (const auto &c : cases) {
        ShellTestScope scope;
        // The language is set before MenuActions and the menus are made, so the row's text comes
        // out in that language.
        scope.prefs->setCurrentLanguage(QString::fromLatin1(c.language));
        MenuActions actions(&scope.services);
        QSignalSpy requested(&actions, &MenuActions::popoverRequested);
        StatusMenu plain(&actions, false);
        ASSERT_FALSE(plain.actions().isEmpty());
        // The openPopover row must be the very first action.
        QAction *row = plain.actions().first();
        EXPECT_EQ(row, plain.row(QStringLiteral("openPopover")));
        EXPECT_EQ(row->text(), QString::fromUtf8(c.text)) << c.language;
        row->trigger();
        EXPECT_EQ(requested.count(), 1);
        // Triggering the row only emits popoverRequested; the row itself logs nothing.
        EXPECT_TRUE(scope.analytics.events.isEmpty()) << "the popover's own opening logs what it logs";

        StatusMenu custom(&actions, true);
        // The custom menu, opened by a right click only, has no openPopover row.
        EXPECT_FALSE(custom.row(QStringLiteral("openPopover")));
    }
}
