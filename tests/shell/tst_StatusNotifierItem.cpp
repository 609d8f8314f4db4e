// test-options: xvfb monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0
#include "DBusMenuExporter.h"
#include "FakeStatusNotifierWatcher.h"
#include "Icons.h"
#include "LogCapture.h"
#include "MenuActions.h"
#include "OversizedBusCall.h"
#include "QtPrinters.h"
#include "RecordingExternalOpener.h"
#include "ResidentMemory.h"
#include "ServiceAddress.h"
#include "ShellTestScope.h"
#include "StatusItem.h"
#include "StatusMenu.h"
#include "StatusNotifierItem.h"
#include "TestUtil.h"
#include "TrayBusConnection.h"
#include "TrayIconInk.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

class StatusNotifierItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv(ServiceAddress::environmentVariable, "http://127.0.0.1:9");
        StatusNotifierTypes::registerTypes();
        ASSERT_TRUE(watcher.isRegistered());
    }
    void TearDown() override { qunsetenv(ServiceAddress::environmentVariable); }

    bool waitForItem() { return waitUntil([&] { return !watcher.items().isEmpty(); }, 10000); }
    QDBusMessage activate(const QPoint &at)
    {
        return watcher.call(QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"), {at.x(), at.y()});
    }

    FakeStatusNotifierWatcher watcher;
};

DBusMenuLayoutItem layoutOf(const QDBusMessage &reply)
{
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().size() == 2 ? qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1)) : DBusMenuLayoutItem{};
}

QByteArray le32(qint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

} // namespace

// Where a watcher runs, the icon is an item of our own on the bus: registered with the watcher
// by its object path on our own connection (GNOME's AppIndicator extension can drop an item that
// owns a well-known name when the name's report comes late), with the icon's pixels (the mask in the palette's ink), the tooltip, and the
// menu's object.
TEST_F(StatusNotifierItemTest, RegistersWithTheWatcherAndShowsTheIcon)
{
    ASSERT_TRUE(StatusItem::isStatusNotifierHost());
    ShellTestScope scope;
    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, false);
    StatusItem item(&menu, true);
    ASSERT_TRUE(item.isStatusNotifierItem());
    ASSERT_TRUE(waitForItem());
    EXPECT_EQ(watcher.registrations(), QStringList{QStringLiteral("/StatusNotifierItem")});
    EXPECT_TRUE(watcher.items().first().startsWith(u':')) << "the caller's own name";
    const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    EXPECT_FALSE(std::any_of(names.begin(), names.end(), [](const QString &n) { return n.startsWith(u"org.kde.StatusNotifierItem-"); }))
        << "no well-known name for the host to watch besides the item's";

    EXPECT_EQ(watcher.property(QStringLiteral("Category")), QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(watcher.property(QStringLiteral("Status")), QStringLiteral("Active"));
    EXPECT_EQ(watcher.property(QStringLiteral("ItemIsMenu")), false);
    EXPECT_EQ(watcher.property(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    const SniToolTip tip = qdbus_cast<SniToolTip>(watcher.property(QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.title, QStringLiteral("Orvane"));

    const SniImageList pixmaps = qdbus_cast<SniImageList>(watcher.property(QStringLiteral("IconPixmap")));
    ASSERT_FALSE(pixmaps.isEmpty());
    const auto p22 = std::find_if(pixmaps.cbegin(), pixmaps.cend(), [](const SniImage &i) { return i.width == 22; });
    ASSERT_NE(p22, pixmaps.cend());
    ASSERT_EQ(p22->data.size(), 22 * 22 * 4);
    // Network byte order ARGB: the drawn icon's pixels, in the ink.
    const QImage drawn = Icons::icon(QStringLiteral("statusBarIcon"), item.ink()).pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0, same = 0;
    for (int i = 0; i < 22 * 22; ++i) {
        const auto *b = reinterpret_cast<const uchar *>(p22->data.constData()) + i * 4;
        const QRgb sent = qRgba(b[1], b[2], b[3], b[0]);
        same += sent == drawn.pixel(i % 22, i / 22) ? 1 : 0;
        inked += b[0] == 255 && QColor(sent).rgb() == item.ink().rgb() ? 1 : 0;
    }
    EXPECT_EQ(same, 22 * 22);
    EXPECT_GT(inked, 20) << "the icon is drawn in the ink";
}

// The host's menu is ours: the rows in order, with their own symbols as PNG and the hidden row
// hidden; a click on a row in the host's menu does what the row does.
TEST_F(StatusNotifierItemTest, TheMenuIsExportedWithItsSymbols)
{
    ShellTestScope scope;
    RecordingExternalOpener links;
    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, false);
    StatusItem item(&menu, true);
    ASSERT_TRUE(waitForItem());

    const QDBusMessage reply = watcher.call(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                                            {0, -1, QStringList()}, QStringLiteral("/MenuBar"));
    const DBusMenuLayoutItem root = layoutOf(reply);
    EXPECT_EQ(root.properties.value(QStringLiteral("children-display")), QStringLiteral("submenu"));
    QStringList rows;
    for (const DBusMenuLayoutItem &row : root.children) {
        const QVariantMap &p = row.properties;
        QString text = p.value(QStringLiteral("type")).toString() == u"separator" ? QStringLiteral("-")
                                                                                 : p.value(QStringLiteral("label")).toString();
        if (p.value(QStringLiteral("visible"), true) == false)
            text += QStringLiteral(" (hidden)");
        if (p.contains(QStringLiteral("icon-data")))
            text += QStringLiteral(" [symbol]");
        rows << text;
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Open Orvane"), QStringLiteral("Orvane"), QStringLiteral("-"),
                                 QStringLiteral("Review And Praise😍 [symbol]"),
                                 QStringLiteral("Copy Share Link [symbol]"), QStringLiteral("Contact Us [symbol]"),
                                 QStringLiteral("Hide Taskbar Entry (hidden)"), QStringLiteral("Check for Updates… [symbol]"),
                                 QStringLiteral("-"), QStringLiteral("Quit Orvane")}));

    // The symbol is the menu's own drawing.
    const DBusMenuLayoutItem review = root.children.value(3);
    QImage symbol;
    ASSERT_TRUE(symbol.loadFromData(review.properties.value(QStringLiteral("icon-data")).toByteArray(), "PNG"));
    EXPECT_EQ(symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              menu.row(QStringLiteral("review"))->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // A click in the host's menu.
    const QDBusMessage clicked = watcher.call(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                                              {review.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u},
                                              QStringLiteral("/MenuBar"));
    EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !links.opened.isEmpty(); }, 5000));
    EXPECT_EQ(links.opened.value(0), QUrl(QStringLiteral("http://127.0.0.1:9/go/macappstorereview")));

    // A row that comes into view is announced, and shows in the next layout.
    QSignalSpy updates(item.findChild<DBusMenuExporter *>(), &DBusMenuExporter::LayoutUpdated);
    scope.prefs->setIsShowIconInDock(true);
    ASSERT_TRUE(waitUntil([&] { return updates.count() == 1; }, 5000));
    const DBusMenuLayoutItem again = layoutOf(watcher.call(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                                                           {0, -1, QStringList()}, QStringLiteral("/MenuBar")));
    EXPECT_FALSE(again.children.value(6).properties.contains(QStringLiteral("visible")));
}

// A click on the icon in the host opens the popover where the host says the icon was clicked,
// whatever the pointer's place: under a point at the top of the second screen, and, for a host
// that gives no place, at the end of the main screen's panel (here none: its top-right corner).
TEST_F(StatusNotifierItemTest, ThePopoverOpensWhereTheHostSaysTheIconWasClicked)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    ASSERT_TRUE(delegate.statusItem()->isStatusNotifierItem());
    ASSERT_TRUE(waitForItem());
    QCursor::setPos(QPoint(400, 600)); // the pointer is elsewhere

    ASSERT_EQ(activate(QPoint(1900, 20)).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return delegate.hasPopoverWindow() && delegate.popover()->isShown(); }, 10000));
    EXPECT_EQ(delegate.popover()->position(), QPoint(1640, 25)) << "under the point, kept on the second screen";
    EXPECT_EQ(scope.analytics.count(QStringLiteral("statusbar_left_mouse_up")), 1);

    delegate.togglePopover();
    ASSERT_FALSE(delegate.popover()->isShown());
    // A click that comes while the popover has just lost the focus is the click that closed it;
    // the user's next click comes after that.
    ASSERT_TRUE(waitUntil([&] { return !delegate.popover()->wasJustClosedByFocusLoss(); }, 10000));
    ASSERT_EQ(activate(QPoint(0, 0)).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return delegate.popover()->isShown(); }, 10000));
    EXPECT_EQ(delegate.popover()->position(), QPoint(1000, 5)) << "no place given: the end of the panel";
}

// A host that draws the menu itself (GNOME's AppIndicator extension opens it on a left click,
// Plasma on a right click) tells us only that it shows it: that counts as the right click, once
// per showing. The menu's first row opens the popover, which such a host otherwise gives only to a
// double click.
TEST_F(StatusNotifierItemTest, TheHostsMenuCountsAsTheRightClickAndOpensThePopover)
{
    ShellTestScope scope;
    scope.prefs->setIsLaunchSilently(true);
    AppDelegate &delegate = scope.launch();
    ASSERT_TRUE(waitForItem());
    const auto menuCall = [&](const QString &method, const QVariantList &arguments) {
        return watcher.call(QStringLiteral("com.canonical.dbusmenu"), method, arguments, QStringLiteral("/MenuBar"));
    };
    const auto event = [&](int id, const char *name) {
        return menuCall(QStringLiteral("Event"), {id, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(0)), 0u});
    };
    // As GNOME's extension reads the menu when the item appears, and then opens it.
    ASSERT_EQ(menuCall(QStringLiteral("AboutToShow"), {0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(scope.analytics.count(QStringLiteral("statusbar_right_mouse_up")), 0);
    ASSERT_EQ(event(0, "opened").type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(menuCall(QStringLiteral("AboutToShow"), {0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(scope.analytics.count(QStringLiteral("statusbar_right_mouse_up")), 1);
    EXPECT_EQ(scope.analytics.count(QStringLiteral("statusbar_left_mouse_up")), 0);

    const DBusMenuLayoutItem root = layoutOf(menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()}));
    ASSERT_FALSE(root.children.isEmpty());
    EXPECT_EQ(root.children.first().properties.value(QStringLiteral("label")), QStringLiteral("Open Orvane"));
    ASSERT_EQ(event(root.children.first().id, "clicked").type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(event(0, "closed").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return delegate.hasPopoverWindow() && delegate.popover()->isShown(); }, 10000));
    EXPECT_EQ(delegate.popover()->position(), QPoint(1000, 5)) << "no place given: the end of the panel";
    EXPECT_EQ(scope.services.take().count(QStringLiteral("freshenCurrentList")), 1) << "as a click on the icon does";

    // Again while it is shown: it stays.
    QSignalSpy triggered(delegate.menu()->row(QStringLiteral("openPopover")), &QAction::triggered);
    ASSERT_EQ(event(0, "opened").type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(event(root.children.first().id, "clicked").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return triggered.count() == 1; }, 10000));
    EXPECT_EQ(scope.analytics.count(QStringLiteral("statusbar_right_mouse_up")), 2);
    EXPECT_TRUE(delegate.popover()->isShown());
}

// Any peer may send the item's menu a call as large as the bus carries. Eight million property
// names cost neither seconds nor hundreds of MiB: the connection that carries such a call is
// closed before the call is read, and the icon with its menu comes back on the bus by itself, at
// once the first time and after a pause when it happens again soon after.
TEST_F(StatusNotifierItemTest, AnOversizedMenuCallCostsLittleAndTheIconComesBack)
{
    ShellTestScope scope;
    MenuActions actions(&scope.services);
    StatusMenu menu(&actions, false);
    StatusItem item(&menu, true);
    ASSERT_TRUE(waitForItem());
    LogCapture log("orvane.shell");
    const struct
    {
        const char *method;
        QByteArray signature;
        QByteArray head; // the arguments before the names
        qint64 pauseMs;  // before the icon is back
    } cases[] = {
        {"GetLayout", "iias", le32(0) + le32(-1), 0},
        {"GetGroupProperties", "aias", le32(4) + le32(1), TrayBusConnection::firstPauseMs},
    };
    for (const auto &c : cases) {
        const qsizetype registered = watcher.items().size();
        const qsizetype logged = log.lines().size();
        OversizedBusCall peer;
        ASSERT_TRUE(peer.isConnected());
        ASSERT_TRUE(resetPeakResident());
        const qint64 before = statusKiB("VmRSS:");
        const std::optional<QString> answer =
            peer.call(watcher.items().last(), QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                      QString::fromLatin1(c.method), c.signature, c.head, 8'000'000, 30'000);
        EXPECT_TRUE(answer && !answer->isEmpty()) << c.method << ": an error at once, not an answer or a timeout";
        const qint64 peak = statusKiB("VmHWM:");
        EXPECT_LT(peak - before, 32 * 1024) << c.method << ": resident memory grew from " << before << " KiB to " << peak << " KiB";

        ASSERT_TRUE(waitUntil([&] { return log.lines().size() > logged; }, 10'000)) << c.method << ": the loss is told";
        EXPECT_EQ(log.lines().size(), logged + 1) << log.lines().join(u'\n').toStdString();
        const QPointer<StatusNotifierItem> lost = item.statusNotifierItem();
        if (c.pauseMs > 0) {
            scope.time.scheduler().advance(c.pauseMs - 1);
            EXPECT_TRUE(lost) << c.method << ": not made again yet";
        }
        scope.time.scheduler().advance(1);
        EXPECT_FALSE(lost);
        ASSERT_TRUE(waitUntil([&] { return watcher.items().size() > registered; }, 10'000)) << c.method << ": the icon is back";
        const DBusMenuLayoutItem root = layoutOf(watcher.call(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                                                              {0, -1, QStringList()}, QStringLiteral("/MenuBar")));
        EXPECT_EQ(root.children.value(0).properties.value(QStringLiteral("label")), QStringLiteral("Open Orvane")) << c.method;
        EXPECT_EQ(watcher.property(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    }
}
